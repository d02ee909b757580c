// The calendar entries of both generations, and the three ways a phone's calendar is reached:
// the legacy calendar (read only), the calendar service and the indexed calendar. Every
// operation chooses the path anew from the attached phone.
#pragma once

#include <vector>

#include "items/ObjectPhoneItem.h"
#include "platform/unknown.h"
#include "platform/types.h"
#include "platform/variant.h"

class CCalendarItem;
struct IQclCalendarEntry;
struct IQclCalendarItem;

class CCalendar : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCalendar)

  void CountEraseWork(CTaskContext& ctx) override;
  void CountReadWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
  void LoadFromCsv(CCsvFile& file) override;

  // Entry PITs of the type codes, -1 for a code without a kind.
  static int PitFromIndexedType(LONG type);
  static int PitFromServiceType(LONG type);
  // The calendar service's code of an entry PIT of either generation, -1 for any other PIT.
  static LONG ServiceTypeFromPit(int pit);

 private:
  enum class Path { Legacy, Service, Indexed };

  bool IsCalendarChosen(CTaskContext& ctx);
  Path ChooseCalendarPath(CTaskContext& ctx);
  bool IsLegacyCalendarReadable(CTaskContext& ctx);
  int CountEntriesOnPhone(CTaskContext& ctx);
  int CountSelectedEntries(CTaskContext& ctx);
  void ReadLegacy(CTaskContext& ctx);
  void ReadIndexed(CTaskContext& ctx);
  void ReadService(CTaskContext& ctx);
  // Take one phone entry over when its kind is selected; false when the entry's data or type
  // cannot be had. pit is the entry's kind (-1 for none).
  bool AddEntryFromIndexed(CTaskContext& ctx, IQclCalendarEntry& entry, int& pit);
  bool AddEntryFromService(CTaskContext& ctx, IQclCalendarItem& item, int& pit);
  // What both do with an entry of a known, selected kind: a new child reads the data object.
  bool AddEntry(CTaskContext& ctx, int pit, tsl::com::ComPtr<IUnknown> data);
  void EraseIndexed(CTaskContext& ctx);
  void EraseService(CTaskContext& ctx);
  void WriteIndexed(CTaskContext& ctx);
  void WriteService(CTaskContext& ctx);
  // The calendar entries of memory whose kind is selected and supported, in index order.
  std::vector<CCalendarItem*> EntriesToWrite(CTaskContext& ctx);
  // True for a phone entry whose type has no kind: it is skipped, and the first one of an
  // operation is reported for the calendar.
  bool SkipsUnknownKind(CTaskContext& ctx, int pit);

  bool unknownKindReported = false;  // reset by every phone operation
  // The calendar service's kinds the last erase cleared: only those are written after it.
  std::vector<LONG> clearedKinds;
};
