/*
 * Moves contacts between the children of this item and the two memories of a phone, its own and
 * the SIM's. The counting methods add the expected steps to the progress total, and the working
 * methods report steps as entries are handled. Contacts of both kinds share one child list and are
 * told apart by their PIT. Current models are walked from entry to entry through the phonebook
 * service, while legacy models are read location by location through a second interface and are
 * neither erased nor written here. Writing erases first, then stores, and SIM contacts may end up
 * in the phone memory.
 */
#include "items/phonebook/Contacts.h"

#include <optional>
#include <utility>

#include "taskapi/HRException.h"
#include "items/ChildIterator.h"
#include "items/Pits.h"
#include "items/phonebook/Contact.h"
#include "items/QclCalls.h"
#include "qcl/QclPhonebook.h"
#include "platform/com.h"

namespace {
// Both PITs create a CContact. WriteContacts relies on this when it casts the children it finds
// without a check, so a row with another class would break it.
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_CONTACT, "contact", CContact, 0, kUnlimited),
    OBJECT_ROW(PIT_CONTACT_SIM, "PIT_CONTACT_SIM", CContact, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CContacts, CObjectPhoneItem, kRows)

void CContacts::LoadFromCsv(CCsvFile& file) {
  LoadCollection(file);
}

namespace {

using tsl::com::ComPtr;

// Both contacts and caller groups chosen: one request clears the whole phone memory.
bool ClearsWholePhonebook(CTaskContext& ctx) { return ctx.IsChosen(PIT_CONTACT) && ctx.IsChosen(PIT_CALLERGROUP); }

ComPtr<IQclPhonebookService> PhonebookService(CTaskContext& ctx) { return TaskService<IQclPhonebookService>(ctx); }

// The legacy interface is queried from the same service object. A service that lacks it raises
// E_POINTER here, so callers use the result without testing it.
ComPtr<IQclLegacyPhonebook> LegacyPhonebook(CTaskContext& ctx) {
  ComPtr<IQclLegacyPhonebook> legacy = PhonebookService(ctx).As<IQclLegacyPhonebook>();
  if (!legacy) _com_issue_error(E_POINTER);
  return legacy;
}

// The SIM takes the SIM contacts of the memory when it has room for every one of them; with
// none in memory nothing goes there, and the phone is not asked.
bool FitOnSim(CTaskContext& ctx, int simContacts) {
  // It is all or nothing: with a capacity of 200, 200 contacts fit and 201 do not, and then none
  // of them goes to the SIM. An unknown capacity counts as no room. The comparison takes the whole
  // capacity, not the free part, and so relies on WriteToPhone erasing before it writes.
  if (simContacts <= 0) return false;
  const std::optional<LONG> capacity = ctx.GetSimCapacity();
  return capacity && simContacts <= *capacity;
}

}  // namespace

int CContacts::CountChildren(int pit) const {
  int count = 0;
  // The comparison adds 1 for a match and 0 otherwise, so children with PITs 200, 225 and 200 give
  // 2 for PIT 200.
  for (std::size_t i = 0; i < GetChildCount(); ++i) count += GetChild(i)->GetPit() == pit;
  return count;
}

// Only the used count matters, since reading and erasing report one step per entry: a memory of
// 500 with 120 used adds 120. If the status call fails, its error is reported and the total stays
// as it was.
void CContacts::CountMemory(CTaskContext& ctx, LONG memory, LONG storage) {
  IQclPhonebookService& phonebook = *PhonebookService(ctx);
  LONG capacity = 0, used = 0, free = 0;
  if (SUCCEEDED(phonebook.GetMemoryStatus(memory, storage, &capacity, &used, &free)))
    ctx.AddToProgressTotal(used);
  else
    ReportAdapterErrorOf(ctx, phonebook, GetPit());
}

void CContacts::CountLegacyMemory(CTaskContext& ctx, LONG memory) {
  const ComPtr<IQclLegacyPhonebook> legacy = LegacyPhonebook(ctx);
  LONG capacity = 0, used = 0, free = 0;
  if (SUCCEEDED(legacy->GetMemoryStatus(memory, &capacity, &used, &free)))
    ctx.AddToProgressTotal(used);
  else
    ReportAdapterErrorOf(ctx, *legacy, GetPit());
}

// Mirrors the branches of EraseFromPhone. Clearing the whole phonebook is one request and so one
// step, however many entries there are; otherwise each entry is a step. The SIM is counted in
// either case because the bulk request is not used for it.
void CContacts::CountEraseWork(CTaskContext& ctx) {
  if (ctx.IsLegacyModel()) return;
  Guarded(ctx, GetPit(), [&] {
    PhonebookService(ctx);
    if (ClearsWholePhonebook(ctx))
      ctx.AddToProgressTotal(1);
    else if (ctx.IsChosen(PIT_CONTACT))
      CountMemory(ctx, QCL_PB_PHONE_MEMORY, QCL_PB_PHONE_STORAGE);
    if (ctx.IsChosen(PIT_CONTACT_SIM)) CountMemory(ctx, QCL_PB_SIM_MEMORY, QCL_PB_SIM_STORAGE);
  });
}

void CContacts::CountReadWork(CTaskContext& ctx) {
  Guarded(ctx, GetPit(), [&] {
    if (ctx.IsLegacyModel()) {
      if (ctx.IsChosen(PIT_CONTACT)) CountLegacyMemory(ctx, QCL_PB_LEGACY_PHONE);
      if (ctx.IsChosen(PIT_CONTACT_SIM)) CountLegacyMemory(ctx, QCL_PB_LEGACY_SIM);
    } else {
      if (ctx.IsChosen(PIT_CONTACT)) CountMemory(ctx, QCL_PB_PHONE_MEMORY, QCL_PB_PHONE_STORAGE);
      if (ctx.IsChosen(PIT_CONTACT_SIM)) CountMemory(ctx, QCL_PB_SIM_MEMORY, QCL_PB_SIM_STORAGE);
    }
  });
}

// A write starts with an erase, so both parts are added: 120 entries to remove from the phone
// memory and 80 contacts to store make 200 steps.
void CContacts::CountWriteWork(CTaskContext& ctx) {
  if (ctx.IsLegacyModel()) return;
  CountEraseWork(ctx);
  if (ctx.IsChosen(PIT_CONTACT)) ctx.AddToProgressTotal(CountChildren(PIT_CONTACT));
  if (!ctx.IsSelected(PIT_CONTACT_SIM)) return;
  const int simContacts = CountChildren(PIT_CONTACT_SIM);
  if (ctx.IsSupported(PIT_CONTACT_SIM) && !FitOnSim(ctx, simContacts)) return;
  ctx.AddToProgressTotal(simContacts);
}

// Each memory is read on its own, and the status is set after the attempt even if the memory
// turned out to be empty.
void CContacts::ReadFromPhone(CTaskContext& ctx) {
  if (ctx.IsLegacyModel()) {
    if (ctx.IsSelected(PIT_CONTACT) && ctx.IsSupported(PIT_CONTACT)) {
      ReadLegacyMemory(ctx, QCL_PB_LEGACY_PHONE, PIT_CONTACT);
      SetStatus(ITEM_READ);
    }
    if (ctx.IsSelected(PIT_CONTACT_SIM) && ctx.IsSupported(PIT_CONTACT_SIM)) {
      ReadLegacyMemory(ctx, QCL_PB_LEGACY_SIM, PIT_CONTACT_SIM);
      SetStatus(ITEM_READ);
    }
    return;
  }
  if (ctx.IsChosen(PIT_CONTACT)) {
    ReadMemory(ctx, QCL_PB_PHONE_MEMORY, QCL_PB_PHONE_STORAGE, PIT_CONTACT);
    SetStatus(ITEM_READ);
  }
  if (ctx.IsChosen(PIT_CONTACT_SIM)) {
    ReadMemory(ctx, QCL_PB_SIM_MEMORY, QCL_PB_SIM_STORAGE, PIT_CONTACT_SIM);
    SetStatus(ITEM_READ);
  }
}

// Asks for the first entry, then for the next one until a read fails or the phone repeats itself.
// With entries at 3, 7 and 9, a fourth read that answers 3 again ends the walk with three
// contacts. If the very first read fails, the loop is skipped and no child is added. After a
// failed read only an error other than the end of the entries is reported.
void CContacts::ReadMemory(CTaskContext& ctx, LONG memory, LONG storage, int pit) {
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclPhonebookService> phonebook = PhonebookService(ctx);
    const CTaskContext::CFactsMemo memo(ctx);
    const BSTR pattern(u"");
    LONG location = 1;
    ComPtr<IQclPhonebookEntry> entry;
    HRESULT hr = phonebook->ReadEntry(QCL_PB_READ_FIRST, 0, memory, storage, &location, pattern, &entry);
    if (SUCCEEDED(hr)) ctx.ReportProgress(pit, 0);
    // Taken after the first read, which replaces the starting value 1 with the location of the
    // entry it found.
    const LONG first = location;
    while (SUCCEEDED(hr)) {
      CContact* contact = AddChildAs<CContact>(pit);
      if (!contact) throw CHRException(E_POINTER);
      contact->ReadEntryFields(ctx, Required(entry), true);
      ctx.ReportProgress(pit, 1);
      // Emptied before the next read, so that Required tests what that read handed out and not the
      // entry already stored.
      entry.Reset();
      const LONG previous = location;
      hr = phonebook->ReadEntry(QCL_PB_READ_NEXT, 0, memory, storage, &location, pattern, &entry);
      // A phone that answers an entry already read has nothing further: the walk ends there.
      if (SUCCEEDED(hr) && (location == first || location == previous)) return;
    }
    if (const LONG error = AdapterErrorOf(*phonebook); error != QCL_ERROR_END_OF_ENTRIES)
      ctx.ReportAdapterError(error, pit);
  });
}

// There is no first or next here, so every location from 1 to the capacity is tried. With a
// capacity of 250 and 3 entries, that is 250 reads but 3 steps, in line with CountLegacyMemory,
// which adds only the used count.
void CContacts::ReadLegacyMemory(CTaskContext& ctx, LONG memory, int pit) {
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclLegacyPhonebook> legacy = LegacyPhonebook(ctx);
    LONG capacity = 0, used = 0, free = 0;
    if (FAILED(legacy->GetMemoryStatus(memory, &capacity, &used, &free))) {
      ReportAdapterErrorOf(ctx, *legacy, pit);
      return;
    }
    const CTaskContext::CFactsMemo memo(ctx);
    bool first = true;
    for (LONG location = 1; location <= capacity; ++location) {
      ComPtr<IQclLegacyPhonebookEntry> entry;
      if (FAILED(legacy->ReadEntry(memory, location, &entry))) {
        // An empty location is normal and passes silently. Any other error is reported and still
        // takes a step, and the loop goes on, so one unreadable entry does not cost the ones after
        // it.
        if (const LONG error = AdapterErrorOf(*legacy); error != QCL_ERROR_EMPTY_LOCATION) {
          ctx.ReportAdapterError(error, pit);
          ctx.ReportProgress(pit, 1);
        }
        continue;
      }
      // The exchange makes this true once only, so the opening report of 0 comes just ahead of the
      // first contact that was read.
      if (std::exchange(first, false)) ctx.ReportProgress(pit, 0);
      CContact* contact = AddChildAs<CContact>(pit);
      if (!contact) throw CHRException(E_POINTER);
      contact->ReadLegacyEntry(ctx, Required(entry), true);
      ctx.ReportProgress(pit, 1);
    }
  });
}

void CContacts::EraseFromPhone(CTaskContext& ctx) {
  if (ctx.IsLegacyModel()) return;
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclPhonebookService> phonebook = PhonebookService(ctx);
    LONG handle = 0;
    // A failed start is reported but does not stop the erase. The handle is then expected to be
    // still 0, which is what keeps EndUpdate from being called below.
    if (FAILED(phonebook->BeginUpdate(&handle))) ReportAdapterErrorOf(ctx, *phonebook, GetPit());
    if (ClearsWholePhonebook(ctx)) {
      ClearPhonebook(ctx);
      ctx.ReportProgress(GetPit(), 1);
    } else if (ctx.IsChosen(PIT_CONTACT)) {
      EraseMemory(ctx, QCL_PB_PHONE_MEMORY, QCL_PB_PHONE_STORAGE, PIT_CONTACT);
    }
    if (ctx.IsChosen(PIT_CONTACT_SIM)) EraseMemory(ctx, QCL_PB_SIM_MEMORY, QCL_PB_SIM_STORAGE, PIT_CONTACT_SIM);
    // Closes the update after both memories are done. EraseMemory merely returns when a delete
    // fails, so this line is still reached then.
    if (handle != 0 && FAILED(phonebook->EndUpdate(handle))) ReportAdapterErrorOf(ctx, *phonebook, GetPit());
  });
}

// Works one entry behind the walk. With entries at 2 and 5, the first pass finds 5 and deletes 2;
// the second finds nothing further, becomes the last pass and deletes 5. Leaving the loop as soon
// as the next read failed would keep the final entry.
void CContacts::EraseMemory(CTaskContext& ctx, LONG memory, LONG storage, int pit) {
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclPhonebookService> phonebook = PhonebookService(ctx);
    const BSTR pattern(u"");
    LONG location = 1;
    ComPtr<IQclPhonebookEntry> entry;
    if (FAILED(phonebook->ReadEntry(QCL_PB_READ_FIRST, 0, memory, storage, &location, pattern, &entry))) {
      if (const LONG error = AdapterErrorOf(*phonebook); error != QCL_ERROR_END_OF_ENTRIES)
        ctx.ReportAdapterError(error, pit);
      return;
    }
    // Each entry goes once the next one has been found, so the walk never loses its place.
    for (bool firstPass = true, lastPass = false; !lastPass; firstPass = false) {
      const LONG previous = location;
      // The end of the memory (or a failed step) makes this the last pass, without a report.
      const HRESULT next = phonebook->ReadEntry(QCL_PB_READ_NEXT, 0, memory, storage, &location, pattern, &entry);
      lastPass = FAILED(next) || location == previous;
      entry.Reset();
      if (firstPass) ctx.ReportProgress(pit, 0);
      const bool deleted = SUCCEEDED(phonebook->DeleteEntry(memory, storage, previous));
      if (!deleted) ReportAdapterErrorOf(ctx, *phonebook, pit);
      ctx.ReportProgress(pit, 1);
      // A refused delete ends the walk after its error and its step have been reported; the
      // entries after it stay on the phone.
      if (!deleted) return;
    }
  });
}

void CContacts::ClearPhonebook(CTaskContext& ctx) {
  ComPtr<IQclBulkClearService> service;
  if (const HRESULT hr = tsl::com::CreateRunning(CLSID_QclBulkClearService, IID_IQclBulkClearService,
                                                 reinterpret_cast<void**>(&service));
      FAILED(hr)) {
    ctx.ReportFailure(hr, GetPit());
    return;
  }
  static constexpr BYTE kClearPhoneMemoryAndGroups[] = {0x19, 0x03};
  const QclRequest request{0, 3, 1, 0, sizeof kClearPhoneMemoryAndGroups, kClearPhoneMemoryAndGroups};
  const QclReplySelector selector{3, 0x1A, {0, 0}, 0};
  QclReply reply{0, 0, nullptr};
  LONG result = 0;
  const HRESULT hr = Required(service).SendRequest(&request, 1, &selector, &reply, &result);
  // Freed before the result is looked at, so the reply is released on failure too. The pointer
  // starts as null, which CoTaskMemFree accepts.
  CoTaskMemFree(reply.data);
  if (FAILED(hr)) ctx.ReportFailure(hr, GetPit());
}

void CContacts::WriteToPhone(CTaskContext& ctx) {
  if (ctx.IsLegacyModel()) return;
  EraseFromPhone(ctx);
  if (ctx.IsSelected(PIT_CONTACT) && ctx.IsSupported(PIT_CONTACT)) {
    WriteContacts(ctx, PIT_CONTACT, false);
    SetStatus(ITEM_WRITTEN);
  }
  if (!ctx.IsSelected(PIT_CONTACT_SIM)) return;
  if (ctx.IsSupported(PIT_CONTACT_SIM)) {
    const int simContacts = CountChildren(PIT_CONTACT_SIM);
    // Without SIM contacts the status is left alone and the SIM capacity is not asked for.
    if (simContacts == 0) return;
    WriteContacts(ctx, PIT_CONTACT_SIM, FitOnSim(ctx, simContacts));
  } else {
    // A phone without SIM access keeps the SIM contacts in its own memory.
    if (!ctx.IsSelected(PIT_CONTACT)) EraseMemory(ctx, QCL_PB_PHONE_MEMORY, QCL_PB_PHONE_STORAGE, PIT_CONTACT);
    WriteContacts(ctx, PIT_CONTACT_SIM, false);
  }
  SetStatus(ITEM_WRITTEN);
}

void CContacts::WriteContacts(CTaskContext& ctx, int pit, bool toSim) {
  // With no contact of this kind, not even the opening progress report is made.
  if (!FindChild(pit)) return;
  ctx.ReportProgress(pit, 0);
  const CTaskContext::CFactsMemo memo(ctx);
  CChildIterator contacts(*this, pit);
  while (CPhoneItem* contact = contacts.Next()) {
    static_cast<CContact*>(contact)->WriteTo(ctx, toSim);
    ctx.ReportProgress(contact->GetPit(), 1);
  }
}
