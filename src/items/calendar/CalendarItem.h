// The common base of the calendar entry classes; its own map is empty. The calendar drives its
// entries itself: it hands each one the phone-side object to read from or to fill.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>

#include "taskapi/TaskContext.h"
#include "items/ObjectPhoneItem.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "items/calendar/CalendarFields.h"
#include "platform/comerror.h"
#include "platform/unknown.h"
#include "qcl/QclCalendar.h"

class CCalendarItem : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCalendarItem)

  // Every entry is one line of a backup file: all nine entry classes load in the record form.
  void LoadFromCsv(CCsvFile& file) override;

  // Each takes the object with a reference of its own and releases it before returning; here
  // they do nothing else.
  // Creates the entry's value children from the entry's data object.
  virtual void ReadEntryData(CTaskContext& ctx, tsl::com::ComPtr<IUnknown> data);
  // Puts the entry's fields into a new calendar item whose type is set already.
  virtual void FillCalendarItem(CTaskContext& ctx, tsl::com::ComPtr<IQclCalendarItem> item);
  // Sets the type of a new, empty entry of the indexed calendar and puts the fields into it.
  virtual void FillIndexedEntry(CTaskContext& ctx, tsl::com::ComPtr<IQclCalendarEntry> entry);

  // Conversions between the two generations of entries.
  static double AlarmDateFromMinutes(double start, int minutes);
  // Whole minutes from the alarm to the start (rounded half up, then toward zero); a span past
  // the range of an int gives the nearest end of it.
  static int MinutesBefore(double start, double alarm);
  static int RecurrenceCodeFromHours(int hours);
  static int RecurrenceHoursFromCode(int code);
  // The date with its year replaced (28 February for a leap day in a year without one); the date
  // itself when it has no calendar fields or the year lies outside 100-9999.
  static double WithYear(double date, int year);

  // The adapter error a first-generation field that cannot be read is reported with.
  static constexpr LONG kFieldUnreadable = 0x1EFF;

 protected:
  // A field of a first-generation entry, in the order it is read, and the paths that have it.
  struct FirstGenerationField {
    int pit;
    bool legacy;
    bool indexed;
  };
  void ReadFirstGeneration(CTaskContext& ctx, IUnknown* data, const CalendarInterface& legacy,
                           const CalendarInterface& indexed, std::span<const FirstGenerationField> fields);
  void ReadSecondGeneration(CTaskContext& ctx, IUnknown* data, const CalendarInterface& kind);
  // Every child of a second-generation entry that is chosen goes unchanged into its own field.
  void FillSecondGenerationItem(CTaskContext& ctx, IQclCalendarItem& item, const CalendarInterface& kind);

  // How a failed put is reported: not at all, as the failure of the call, or with the indexed
  // calendar's adapter error.
  enum class PutReport { None, Failure, AdapterError };
  // A field interface on a phone object, ready for puts; a null data pointer (the interface was
  // refused) fails every put with E_POINTER.
  struct Target {
    IUnknown* data;
    const CalendarInterface& kind;
    PutReport report;
  };
  // The data object of a calendar item; nullopt (after a report) when it cannot be had.
  std::optional<tsl::com::ComPtr<IUnknown>> OpenItem(CTaskContext& ctx, IQclCalendarItem& item,
                                                    const CalendarInterface& kind);
  // SetType and the data object of an indexed entry; nullopt (after a report) when either fails.
  std::optional<tsl::com::ComPtr<IUnknown>> OpenIndexedEntry(CTaskContext& ctx, IQclCalendarEntry& entry, LONG type,
                                                            const CalendarInterface& kind, bool secondGeneration);
  // Puts a value into the field that carries fieldPit; true when the phone took it.
  bool Put(CTaskContext& ctx, const Target& target, int fieldPit, const CalendarValue& value);
  // Puts a value that stands for the child; the child's status becomes written on success.
  bool PutFor(CTaskContext& ctx, const Target& target, int fieldPit, const CalendarValue& value,
              CPropertyPhoneItem& child);
  // Puts the child's own value into the field that carries fieldPit (by default the child's own).
  bool PutUnchanged(CTaskContext& ctx, const Target& target, CPropertyPhoneItem& child, int fieldPit = -1);
  struct Default {
    int pit;
    CalendarValue value;
  };
  // The blank a converted entry starts from; what the phone says to each put is not asked.
  void PutDefaults(CTaskContext& ctx, const Target& target, std::initializer_list<Default> defaults);
  // Calls visit for every value child in index order; a _com_error is reported for the entry and
  // the next child follows.
  template <class Visit>
  void ForEachValue(CTaskContext& ctx, Visit visit);
};

template <class Visit>
void CCalendarItem::ForEachValue(CTaskContext& ctx, Visit visit) {
  for (std::size_t i = 0; i < GetChildCount(); ++i) {
    if (auto* child = dynamic_cast<CPropertyPhoneItem*>(GetChild(i)))
      Guarded(ctx, GetPit(), [&] { visit(*child); });
  }
}
