#include "qclsim/PhonebookService.h"

#include <algorithm>

#include "qclsim/CallerGroup.h"
#include "qclsim/LegacyPhonebookEntry.h"
#include "qclsim/OperationTable.h"
#include "qclsim/PhonebookEntry.h"

namespace tsl::qclsim {

namespace {
// The strings are the ones the methods below pass to Enter and AdapterError, so a renamed
// operation has to change in both places. The legacy GetAdapterError has no name here because it
// forwards to the service's.
const COperationTable kOperations{
    "PhonebookService.GetMemoryStatus",
    "PhonebookService.GetAdapterError",
    "PhonebookService.ReadEntry",
    "PhonebookService.DeleteEntry",
    "PhonebookService.CreateEntry",
    "PhonebookService.WriteEntry",
    "PhonebookService.BeginUpdate",
    "PhonebookService.EndUpdate",
    "PhonebookService.ReadCallerGroup",
    "PhonebookService.WriteCallerGroup",
    "LegacyPhonebook.GetMemoryStatus",
    "LegacyPhonebook.ReadEntry",
    "LegacyPhonebook.GetCapabilities",
    "LegacyPhonebook.ReadCallerGroup",
    "LegacyPhonebook.WriteCallerGroup",
};
}  // namespace

namespace {

constexpr LONG kLegacyMemories = 2;  // phone and SIM

// All three pointers are checked before the first write, so a refused call leaves the caller's
// variables as they were. A capacity of 500 with 120 used gives 380 free.
HRESULT Status(LONG capacity, LONG used, LONG* capacityOut, LONG* usedOut, LONG* freeOut) {
  if (capacityOut == nullptr || usedOut == nullptr || freeOut == nullptr) return E_POINTER;
  *capacityOut = capacity;
  *usedOut = used;
  *freeOut = capacity - used;
  return S_OK;
}

// The order decides which error the caller sees: a call that has already failed, then an unknown
// memory, then a null pointer.
HRESULT Status(CCall& call, const CEntryStore* memory, LONG* capacity, LONG* used, LONG* free) {
  if (call.Failed()) return call.Result();
  if (memory == nullptr) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  return Status(memory->Capacity(), memory->Used(), capacity, used, free);
}

}  // namespace

HRESULT CPhonebookService::QueryOther(REFIID iid, void** out) {
  if (iid != IID_IQclLegacyPhonebook) return E_NOINTERFACE;
  // The reference lands on the service itself, because the legacy object is a member of it and
  // forwards its counting. A caller holding only the legacy pointer thus keeps the whole service
  // alive.
  legacy_.AddRef();
  *out = static_cast<IQclLegacyPhonebook*>(&legacy_);
  return S_OK;
}

HRESULT CPhonebookService::GetMemoryStatus(LONG memory, LONG storage, LONG* capacity, LONG* used, LONG* free) {
  CCall call = Enter("PhonebookService.GetMemoryStatus", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  CPhonebookSection& book = call.Phone().Get<CPhonebookSection>();
  // Caller groups live in a plain vector, not in an entry store, so they are answered before
  // Memory is asked. They count as fully used: five groups give capacity 5, used 5, free 0.
  if (memory == QCL_PB_PHONE_MEMORY && storage == QCL_PB_GROUP_STORAGE) {
    const auto groups = static_cast<LONG>(book.groups.size());
    return Status(groups, groups, capacity, used, free);
  }
  return Status(call, book.Memory(memory, storage), capacity, used, free);
}

HRESULT CPhonebookService::GetAdapterError(LONG* error) {
  return AdapterError("PhonebookService.GetAdapterError", error);
}

HRESULT CPhonebookService::ReadEntry(LONG mode, LONG, LONG memory, LONG storage, LONG* location, const BSTR&,
                                     IQclPhonebookEntry** entry) {
  CCall call = Enter("PhonebookService.ReadEntry", Needs::CurrentModel);
  // A null pointer is reported even if Enter has failed, since this test comes before the call's
  // result is looked at.
  if (!ClearOut(entry) || location == nullptr) return E_POINTER;
  if (call.Failed()) return call.Result();
  const CEntryStore* chosen = call.Phone().Get<CPhonebookSection>().Memory(memory, storage);
  if (chosen == nullptr || (mode != QCL_PB_READ_FIRST && mode != QCL_PB_READ_NEXT)) {
    return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  }
  // QCL_PB_READ_FIRST includes the given location, QCL_PB_READ_NEXT starts one after it. The sum
  // is made in long long because the largest LONG plus one would overflow.
  const long long from = mode == QCL_PB_READ_FIRST ? *location : static_cast<long long>(*location) + 1;
  // Anything below 1 is raised to 1, and a start past the capacity counts as nothing found, so the
  // narrowing cast always fits. With entries at 3 and 9, a first read from 1 finds 3, the next
  // read starts at 4 and finds 9, and the one after that starts at 10 and ends the walk.
  const LONG found = from > chosen->Capacity() ? 0 : chosen->FirstFrom(static_cast<LONG>(std::max(from, 1LL)));
  // At the end *location keeps its value. Past this line the result of At is dereferenced without
  // a test, which relies on FirstFrom returning only occupied locations.
  if (found == 0) return call.Fail(QCL_ERROR_END_OF_ENTRIES);
  *location = found;
  *entry = tsl::com::MakeObject<CPhonebookEntry>(*chosen->At(found), memory, storage).Detach();
  return S_OK;
}

HRESULT CPhonebookService::DeleteEntry(LONG memory, LONG storage, LONG location) {
  CCall call = Enter("PhonebookService.DeleteEntry", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  CEntryStore* chosen = call.Phone().Get<CPhonebookSection>().Memory(memory, storage);
  if (chosen == nullptr || location < 1 || location > chosen->Capacity()) {
    return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  }
  if (!chosen->Erase(location)) return call.Fail(QCL_ERROR_EMPTY_LOCATION);
  return call.Changed();
}

// Nothing is reserved in the phonebook: the new object takes up a location only when WriteEntry
// stores it.
HRESULT CPhonebookService::CreateEntry(IQclPhonebookEntry** entry) {
  CCall call = Enter("PhonebookService.CreateEntry", Needs::CurrentModel);
  if (!ClearOut(entry)) return E_POINTER;
  if (call.Failed()) return call.Result();
  *entry = tsl::com::MakeObject<CPhonebookEntry>().Detach();
  return S_OK;
}

HRESULT CPhonebookService::WriteEntry(LONG* location, IQclPhonebookEntry* entry) {
  CCall call = Enter("PhonebookService.WriteEntry", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  if (location == nullptr) return E_POINTER;
  const auto* ours = dynamic_cast<const CPhonebookEntry*>(entry);
  CEntryStore* chosen =
      ours == nullptr ? nullptr : call.Phone().Get<CPhonebookSection>().Memory(ours->Memory(), ours->Storage());
  // An entry without a memory, or without any field, is nothing the phone can store.
  if (chosen == nullptr || ours->Fields().empty()) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  if (chosen->Full()) return call.Fail(QCL_ERROR_MEMORY_FULL);
  if (!chosen->NameFits(ours->Fields())) return call.Fail(QCL_ERROR_NAME_TOO_LONG);
  *location = chosen->Store(ours->Fields());
  return call.Changed();
}

// Handles count up from 1 and a closed one is not handed out again: after 1 is closed the next is
// still 2. Writes and deletes take effect at once, whether or not a handle is open.
HRESULT CPhonebookService::BeginUpdate(LONG* handle) {
  CCall call = Enter("PhonebookService.BeginUpdate", Needs::CurrentModel);
  return Answer(call, handle, [&] {
    updates_.insert(nextUpdate_);
    return nextUpdate_++;
  });
}

HRESULT CPhonebookService::EndUpdate(LONG handle) {
  CCall call = Enter("PhonebookService.EndUpdate", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  // The set's erase returns 0 for a handle that was never given out or is already closed, so
  // closing twice fails the second time.
  return updates_.erase(handle) == 1 ? S_OK : call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
}

HRESULT CPhonebookService::ReadCallerGroup(LONG slot, IQclCallerGroup** group) {
  CCall call = Enter("PhonebookService.ReadCallerGroup", Needs::CurrentModel);
  return ReadGroup(call, slot, 1, QCL_ERROR_END_OF_ENTRIES, group);
}

HRESULT CPhonebookService::WriteCallerGroup(IQclCallerGroup* group) {
  CCall call = Enter("PhonebookService.WriteCallerGroup", Needs::CurrentModel);
  return WriteGroup(call, group);
}

// Subtracting the interface's first slot number gives the index, so service slot 1 and legacy slot
// 0 are the same group. With five groups, service slot 6 and legacy slot 5 both give index 5, and
// each gets its own interface's pastLastError.
HRESULT CPhonebookService::ReadGroup(CCall& call, LONG slot, LONG first, LONG pastLastError, IQclCallerGroup** group) {
  if (!ClearOut(group)) return E_POINTER;
  if (call.Failed()) return call.Result();
  // This must come before the cast to size_t, where a negative difference would turn into a huge
  // index.
  if (slot < first) return call.Fail(QCL_ERROR_NO_SUCH_GROUP);
  const auto index = static_cast<std::size_t>(slot - first);
  const std::vector<CallerGroupData>& groups = call.Phone().Get<CPhonebookSection>().groups;
  if (index >= groups.size()) return call.Fail(pastLastError);
  *group = tsl::com::MakeObject<CCallerGroup>(groups[index], index, slot).Detach();
  return S_OK;
}

HRESULT CPhonebookService::WriteGroup(CCall& call, IQclCallerGroup* group) {
  if (call.Failed()) return call.Result();
  const auto* ours = dynamic_cast<const CCallerGroup*>(group);
  std::vector<CallerGroupData>& groups = call.Phone().Get<CPhonebookSection>().groups;
  if (ours == nullptr || ours->Index() >= groups.size()) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  groups[ours->Index()] = ours->Data();
  return call.Changed();
}

HRESULT CPhonebookService::CLegacy::GetMemoryStatus(LONG memory, LONG* capacity, LONG* used, LONG* free) {
  CCall call = owner_.Enter("LegacyPhonebook.GetMemoryStatus", Needs::LegacyModel);
  if (call.Failed()) return call.Result();
  return Status(call, call.Phone().Get<CPhonebookSection>().LegacyMemory(memory), capacity, used, free);
}

HRESULT CPhonebookService::CLegacy::ReadEntry(LONG memory, LONG location, IQclLegacyPhonebookEntry** entry) {
  CCall call = owner_.Enter("LegacyPhonebook.ReadEntry", Needs::LegacyModel);
  if (!ClearOut(entry)) return E_POINTER;
  if (call.Failed()) return call.Result();
  const CEntryStore* chosen = call.Phone().Get<CPhonebookSection>().LegacyMemory(memory);
  // The store's own location: legacy numbers start at the store's first legacy location.
  const long long own = chosen == nullptr ? 0 : static_cast<long long>(location) - chosen->FirstLegacyLocation() + 1;
  // An unknown memory has left own at 0 and is refused with the range errors. If a store's first
  // legacy location were 501, legacy location 503 would be its location 3.
  if (chosen == nullptr || own < 1 || own > chosen->Capacity()) {
    return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  }
  const std::optional<EntryView> stored = chosen->At(static_cast<LONG>(own));
  // Unlike the service's ReadEntry, this does not move on to the next occupied location; a gap is
  // reported to the caller.
  if (!stored) return call.Fail(QCL_ERROR_EMPTY_LOCATION);
  *entry = tsl::com::MakeObject<CLegacyPhonebookEntry>(*stored).Detach();
  return S_OK;
}

HRESULT CPhonebookService::CLegacy::GetCapabilities(LONG* memories, VARIANT_BOOL* callerGroups, LONG* groupCount) {
  CCall call = owner_.Enter("LegacyPhonebook.GetCapabilities", Needs::LegacyModel);
  if (call.Failed()) return call.Result();
  if (memories == nullptr || callerGroups == nullptr || groupCount == nullptr) return E_POINTER;
  const auto groups = static_cast<LONG>(call.Phone().Get<CPhonebookSection>().groups.size());
  *memories = kLegacyMemories;
  *callerGroups = groups > 0 ? VARIANT_TRUE : VARIANT_FALSE;
  *groupCount = groups;
  return S_OK;
}

HRESULT CPhonebookService::CLegacy::ReadCallerGroup(LONG slot, IQclCallerGroup** group) {
  CCall call = owner_.Enter("LegacyPhonebook.ReadCallerGroup", Needs::LegacyModel);
  return owner_.ReadGroup(call, slot, 0, QCL_ERROR_GROUP_NOT_FOUND, group);
}

HRESULT CPhonebookService::CLegacy::WriteCallerGroup(IQclCallerGroup* group) {
  CCall call = owner_.Enter("LegacyPhonebook.WriteCallerGroup", Needs::LegacyModel);
  return owner_.WriteGroup(call, group);
}

}  // namespace tsl::qclsim
