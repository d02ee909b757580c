#include "items/settings/CallRegisterLists.h"

#include <algorithm>
#include <array>
#include <utility>

#include "items/Pits.h"
#include "items/QclCalls.h"
#include "items/phonebook/Contact.h"
#include "items/settings/SettingCalls.h"
#include "taskapi/HRException.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_LCS_ENTRY, "PIT_LCS_ENTRY", CContact, 0, kUnlimited),
    OBJECT_ROW(PIT_MCS_ENTRY, "PIT_MCS_ENTRY", CContact, 0, kUnlimited),
    OBJECT_ROW(PIT_RCS_ENTRY, "PIT_RCS_ENTRY", CContact, 0, kUnlimited),
    kEndOfMap,
};

using tsl::com::ComPtr;

// Each list with its storage on current models and its memory on legacy ones.
struct RegisterList {
  int pit;
  LONG storage;
  LONG legacyMemory;
};
constexpr RegisterList kLists[] = {
    {PIT_LCS_ENTRY, QCL_PB_DIALLED_STORAGE, QCL_PB_LEGACY_DIALLED},
    {PIT_MCS_ENTRY, QCL_PB_MISSED_STORAGE, QCL_PB_LEGACY_MISSED},
    {PIT_RCS_ENTRY, QCL_PB_RECEIVED_STORAGE, QCL_PB_LEGACY_RECEIVED},
};
constexpr int kListCount = static_cast<int>(std::size(kLists));
static_assert(kListCount == 3, "CCallRegisterLists::Erase answers for three lists");

// An erase gives up on a list after this many failures in a row, so that an entry the phone
// will not give up cannot hold the task.
constexpr int kMaxFailuresInARow = 3;

// Both errors mean that nothing is left to erase, so EraseList takes them as its normal end and
// not as a failure.
bool EndsList(LONG error) { return error == QCL_ERROR_EMPTY_LOCATION || error == QCL_ERROR_END_OF_ENTRIES; }

CContact& NewEntry(CObjectPhoneItem& lists, int pit) {
  CContact* entry = lists.AddChildAs<CContact>(pit);
  if (!entry) throw CHRException(E_POINTER);
  return *entry;
}
}  // namespace

IMPLEMENT_PHONE_ITEM(CCallRegisterLists, CObjectPhoneItem, kRows)

void CCallRegisterLists::LoadFromCsv(CCsvFile& file) {
  LoadCollection(file, true);
}

void CCallRegisterLists::CountReadWork(CTaskContext& ctx) {
  if (IsChosen(ctx)) ctx.AddToProgressTotal(kListCount);
}

void CCallRegisterLists::CountEraseWork(CTaskContext& ctx) { CCallRegisterLists::CountReadWork(ctx); }

void CCallRegisterLists::CountWriteWork(CTaskContext& ctx) { CountEraseThenChildren(ctx); }

void CCallRegisterLists::ReadFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  Guarded(ctx, PIT_CALL_REGISTER_LISTS, [&] {
    for (const RegisterList& list : kLists) {
      if (ctx.IsLegacyModel())
        ReadLegacyList(ctx, list.legacyMemory, list.pit);
      else
        ReadList(ctx, list.storage, list.pit);
    }
    // Reached only when all three lists were walked: an exception from one of them leaves the
    // lambda earlier, while a reported adapter error does not.
    SetStatus(ITEM_READ);
  });
}

void CCallRegisterLists::ReadLegacyList(CTaskContext& ctx, LONG memory, int pit) {
  const ComPtr<IQclLegacyPhonebook> legacy = TaskService<IQclPhonebookService>(ctx).As<IQclLegacyPhonebook>();
  IQclLegacyPhonebook& phonebook = Required(legacy);
  // The capacity bounds the walk, whatever the phone answers.
  LONG capacity = 0, used = 0, free = 0;
  if (FAILED(phonebook.GetMemoryStatus(memory, &capacity, &used, &free))) {
    ReportAdapterErrorOf(ctx, phonebook, pit);
    return;
  }
  // Locations count from 0 and are taken to be filled without gaps: with a capacity of 20 and 5
  // entries, 0 to 4 are read and the failure at 5 ends the walk. A missing entry is the normal end
  // and is not reported.
  for (LONG location = 0; location < capacity; ++location) {
    ComPtr<IQclLegacyPhonebookEntry> entry;
    if (FAILED(phonebook.ReadEntry(memory, location, &entry))) {
      if (const LONG error = AdapterErrorOf(phonebook); !IsNoLegacyEntry(error)) ctx.ReportAdapterError(error, pit);
      return;
    }
    if (location == 0) ctx.ReportProgress(pit, 0);
    NewEntry(*this, pit).ReadLegacyEntry(ctx, Required(entry), false);
    ctx.MarkInMemory(pit);
    ctx.ReportProgress(pit, 1);
  }
}

void CCallRegisterLists::ReadList(CTaskContext& ctx, LONG storage, int pit) {
  const ComPtr<IQclPhonebookService> phonebook = TaskService<IQclPhonebookService>(ctx);
  const BSTR pattern(u"");
  LONG location = 1;
  ComPtr<IQclPhonebookEntry> entry;
  HRESULT hr = phonebook->ReadEntry(QCL_PB_READ_FIRST, 0, QCL_PB_PHONE_MEMORY, storage, &location, pattern, &entry);
  if (SUCCEEDED(hr)) ctx.ReportProgress(pit, 0);
  while (SUCCEEDED(hr)) {
    NewEntry(*this, pit).ReadEntryFields(ctx, Required(entry), false);
    ctx.ReportProgress(pit, 1);
    entry.Reset();
    // The next call overwrites location, so the old one is kept to see whether the phone moved on.
    // After locations 1, 2 and 3, an answer of 1 is not above 3, and that entry is dropped before
    // it becomes a duplicate child.
    const LONG previous = location;
    hr = phonebook->ReadEntry(QCL_PB_READ_NEXT, 0, QCL_PB_PHONE_MEMORY, storage, &location, pattern, &entry);
    // A phone that cycles back, or stays where it is, has no further entry: the walk ends there.
    if (SUCCEEDED(hr) && location <= previous) break;
  }
  // A walk ended by the break still has a success in hr and so reports no error.
  if (FAILED(hr)) {
    if (const LONG error = AdapterErrorOf(*phonebook); error != QCL_ERROR_END_OF_ENTRIES)
      ctx.ReportAdapterError(error, pit);
  }
  ctx.ReportProgress(pit, 1);
}

void CCallRegisterLists::EraseFromPhone(CTaskContext& ctx) {
  if (IsChosen(ctx)) Erase(ctx);
}

std::array<bool, 3> CCallRegisterLists::Erase(CTaskContext& ctx) {
  // A model that cannot erase its lists gets them written as they are.
  std::array<bool, kListCount> emptied{};
  if (ctx.IsLegacyModel() || !ctx.IsFeatureAvailable(2)) {
    emptied.fill(true);
    return emptied;
  }
  Guarded(ctx, PIT_CALL_REGISTER_LISTS, [&] {
    for (std::size_t i = 0; i < emptied.size(); ++i) emptied[i] = EraseList(ctx, kLists[i].storage, kLists[i].pit);
  });
  return emptied;
}

bool CCallRegisterLists::EraseList(CTaskContext& ctx, LONG storage, int pit) {
  const ComPtr<IQclPhonebookService> phonebook = TaskService<IQclPhonebookService>(ctx);
  LONG capacity = 0, used = 0, free = 0;
  if (FAILED(phonebook->GetMemoryStatus(QCL_PB_PHONE_MEMORY, storage, &capacity, &used, &free))) {
    ReportAdapterErrorOf(ctx, *phonebook, pit);
    return false;
  }
  // The first entry goes until none is left: from location 1 on, that location included.
  // A list never holds more than its capacity, so no more deletions than that are needed.
  const LONG most = std::max(capacity, used);
  bool first = true;
  for (LONG deleted = 0, failures = 0; failures < kMaxFailuresInARow;) {
    LONG location = 1;
    ComPtr<IQclPhonebookEntry> entry;
    if (FAILED(phonebook->ReadEntry(QCL_PB_READ_FIRST, 0, QCL_PB_PHONE_MEMORY, storage, &location, BSTR(u""),
                                    &entry))) {
      const LONG error = AdapterErrorOf(*phonebook);
      if (EndsList(error)) return true;
      ctx.ReportAdapterError(error, pit);
      ++failures;
      continue;
    }
    entry.Reset();
    if (deleted >= most) break;  // still an entry after as many deletions as the list holds
    if (std::exchange(first, false)) ctx.ReportProgress(pit, 0);
    if (FAILED(phonebook->DeleteEntry(QCL_PB_PHONE_MEMORY, storage, location))) {
      if (const LONG error = AdapterErrorOf(*phonebook); !EndsList(error)) ctx.ReportAdapterError(error, pit);
      ++failures;
    } else {
      failures = 0;
      ++deleted;
    }
    ctx.ReportProgress(pit, 1);
  }
  return false;
}

void CCallRegisterLists::WriteToPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  // A list that was not emptied keeps what it holds: written on top, every entry would be there
  // twice. Why its erase failed has been reported.
  const std::array<bool, kListCount> emptied = Erase(ctx);
  if (!ctx.IsLegacyModel()) {
    for (std::size_t i = 0; i < emptied.size(); ++i)
      if (emptied[i]) WriteList(ctx, kLists[i].storage, kLists[i].pit);
  }
  SetStatus(ITEM_WRITTEN);
}

void CCallRegisterLists::WriteList(CTaskContext& ctx, LONG storage, int pit) {
  // The phone puts each new entry in front of the others, so the last goes first.
  bool first = true;
  // The children of all three lists are mixed here, hence the PIT check. The index is tested
  // before it is lowered, so the unsigned i stops at 0 and an empty item runs no pass. Children A,
  // B, C go out as C, B, A, and the phone then lists A, B, C.
  for (std::size_t i = GetChildCount(); i-- > 0;) {
    CPhoneItem* child = GetChild(i);
    if (child->GetPit() != pit) continue;
    if (std::exchange(first, false)) ctx.ReportProgress(pit, 0);
    static_cast<CContact*>(child)->WriteFields(ctx, QCL_PB_PHONE_MEMORY, storage, false);
    ctx.ReportProgress(pit, 1);
  }
}
