// One contact (or call register entry): its fields, any number of each kind.
#pragma once

#include "items/ObjectPhoneItem.h"
#include "platform/bstr.h"
#include "platform/types.h"

class CPropertyPhoneItem;
class CTaskContext;
struct IQclPhonebookEntry;
struct IQclLegacyPhonebookEntry;

class CContact : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CContact)

  void LoadFromCsv(CCsvFile& file) override;

  // Stores the fields of a phone entry; with `filtered` only those the selection asks for
  // (numeric fields always).
  void ReadEntryFields(CTaskContext& ctx, IQclPhonebookEntry& entry, bool filtered);
  // Stores the fields to a new entry of the memory. With `choose` the selection decides which
  // fields go; without it every field is offered as it is.
  void WriteFields(CTaskContext& ctx, LONG memory, LONG storage, bool choose);

  virtual void ReadLegacyEntry(CTaskContext& ctx, IQclLegacyPhonebookEntry& entry, bool filtered);
  // A SIM contact goes to the SIM when toSim is set; everything else to the phone memory.
  virtual void WriteTo(CTaskContext& ctx, bool toSim);

 private:
  // The first number of a contact travels with the names and numbers; the first-number flag
  // says whether it is still to come. Answers whether the field is stored, and the PIT its
  // progress is reported for.
  bool ChoosePit(CTaskContext& ctx, int pit, bool& firstNumber, int& reportedPit) const;
  // Line breaks in a name become spaces: a name is one line.
  static void NormalizeName(BSTR& name);
  // Puts the fields in the order the phone takes them: the first number, the other numbers,
  // the name, the addresses, the rest.
  void SortFields();
  // Fills the entry for one attempt to store it, the names with their last `cut` characters
  // removed.
  void FillEntry(CTaskContext& ctx, IQclPhonebookEntry& entry, bool choose, std::size_t cut);
  // The value child for a field just read.
  CPropertyPhoneItem& AddValue(int pit);
};
