#include "qclsim/MessageService.h"

#include <algorithm>
#include <vector>

#include "qclsim/MessageObject.h"
#include "qclsim/MessageSection.h"
#include "qclsim/OperationTable.h"
#include "qclsim/SmsSettings.h"

namespace tsl::qclsim {

namespace {

const COperationTable kOperations{
    "MessageService.GetAdapterError", "MessageService.GetMessage",   "MessageService.StoreMessage",
    "MessageStore.DeleteMessage",     "MessageStore.ListLocations",  "MessageStore.GetTitle",
    "MessageStore.SetTitle",          "MsgFolderList.CreateFolder",  "MsgFolderList.DeleteFolder",
    "MsgFolderList.GetFolders",       "MsgFolder.PutNumber",         "MsgFolder.PutName",
    "MsgFolder.GetAdapterError",
};

constexpr LONG kTemplatesFolder = 5;

bool IsGsm(CCall& call) { return call.Phone().Get<CConnectionSection>().IsGsm(); }

// The preset templates occupy the lowest locations of the templates folder's phone memory.
LONG PresetCount(CCall& call) { return IsGsm(call) ? 20 : 15; }

// Location 18 of the templates folder is a preset on a GSM phone (18 <= 20) but an ordinary
// location on others (18 > 15). The folder's SIM memory has no presets.
bool IsPreset(CCall& call, LONG memory, LONG folder, LONG location) {
  return folder == kTemplatesFolder && memory == QCL_MSG_MEMORY_PHONE && location <= PresetCount(call);
}

// The memory of a folder, or null after failing the call: the SIM memory exists on GSM phones only.
MessageMemory* MemoryOf(CCall& call, LONG memory, LONG folder) {
  // The memory is judged before the folder, so a call with both wrong reports a bad argument and
  // not a missing folder.
  if (memory != QCL_MSG_MEMORY_PHONE && !(memory == QCL_MSG_MEMORY_SIM && IsGsm(call))) {
    call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
    return nullptr;
  }
  MessageFolder* chosen = call.Phone().Get<CMessageSection>().Folder(folder);
  if (chosen == nullptr) {
    call.Fail(QCL_ERROR_MSG_NO_FOLDER);
    return nullptr;
  }
  // operator[] creates the memory on first use, even for a mere lookup, so a folder without
  // messages yields an empty map here and not null.
  return &chosen->memories[memory];
}

// The result points into the section, so SetTitle can write through it; it is valid until that
// message or its folder is erased.
StoredMessage* MessageAt(CCall& call, LONG memory, LONG folder, LONG location) {
  MessageMemory* chosen = MemoryOf(call, memory, folder);
  if (chosen == nullptr) return nullptr;
  const auto it = chosen->find(location);
  if (it == chosen->end()) {
    call.Fail(QCL_ERROR_MSG_EMPTY);
    return nullptr;
  }
  return &it->second;
}

}  // namespace

HRESULT CMessageService::GetAdapterError(LONG* error) { return AdapterError("MessageService.GetAdapterError", error); }

HRESULT CMessageService::GetMessage(LONG memory, LONG folder, SHORT location, IUnknown** message) {
  CCall call = Enter("MessageService.GetMessage", Needs::CurrentModel);
  if (!ClearOut(message)) return E_POINTER;
  if (call.Failed()) return call.Result();
  // Locations run to 0xFFFF but arrive in a signed SHORT: 40000 comes in as -25536, and the cast
  // to USHORT turns it back into 40000 for the lookup.
  const StoredMessage* stored = MessageAt(call, memory, folder, static_cast<USHORT>(location));
  if (stored == nullptr) return call.Result();
  // The new object owns a copy of the record. The title is not part of the record and is read
  // separately through GetTitle.
  auto object = tsl::com::MakeObject<CMessageObject>(stored->record);
  *message = static_cast<IUnknown*>(static_cast<IQclMessage*>(object.Detach()));
  return S_OK;
}

HRESULT CMessageService::StoreMessage(LONG memory, LONG folder, LONG location, IUnknown* message) {
  CCall call = Enter("MessageService.StoreMessage", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  const auto* ours = dynamic_cast<const CMessageObject*>(static_cast<IQclMessage*>(
      tsl::com::ComPtr<IUnknown>(message).As<IQclMessage>().Get()));
  if (ours == nullptr || location < 1 || location > 0xFFFF) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  MessageMemory* chosen = MemoryOf(call, memory, folder);
  if (chosen == nullptr) return call.Result();
  if (IsPreset(call, memory, folder, location)) return call.Fail(QCL_ERROR_MSG_PRESET);
  if (chosen->contains(location)) return call.Fail(QCL_ERROR_MSG_LOCATION_USED);
  CMessageSection& section = call.Phone().Get<CMessageSection>();
  if (memory == QCL_MSG_MEMORY_SIM && section.SimUsed() >= section.SimCapacity()) {
    return call.Fail(QCL_ERROR_MSG_MEMORY_FULL);
  }
  chosen->emplace(location, StoredMessage{ours->Record(), std::nullopt});
  return call.Changed();
}

HRESULT CMessageService::DeleteMessage(LONG memory, LONG folder, LONG location) {
  CCall call = Enter("MessageStore.DeleteMessage", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  if (MessageAt(call, memory, folder, location) == nullptr) return call.Result();
  if (IsPreset(call, memory, folder, location)) return call.Fail(QCL_ERROR_MSG_PRESET);
  MemoryOf(call, memory, folder)->erase(location);
  return call.Changed();
}

HRESULT CMessageService::ListLocations(LONG, LONG memory, LONG selector, LONG folder, VARIANT* locations) {
  CCall call = Enter("MessageStore.ListLocations", Needs::CurrentModel);
  if (locations == nullptr) return E_POINTER;
  *locations = VARIANT();
  // A phone that fails the listing itself still answers with a list, an empty one; a folder
  // or memory it does not have it answers with nothing.
  if (call.Failed()) {
    *locations = VARIANT(SafeArrayCreateVector(VT_I4, 0, 0));
    return call.Result();
  }
  if (selector != QCL_MSG_LIST_ALL) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  const MessageMemory* chosen = MemoryOf(call, memory, folder);
  if (chosen == nullptr) return call.Result();
  std::vector<LONG> entries;
  // Locations are held to 0xFFFF both on loading and on storing, so they cannot spill into the
  // memory's half. Locations 1 and 3 of memory 2 give 2 * 65536 + 1 = 131073 and 131075, in the
  // map's rising order.
  entries.reserve(chosen->size());
  // The high half carries the memory: only the low 16 bits are the location.
  for (const auto& [location, stored] : *chosen) entries.push_back(memory << 16 | location);
  // Phones that are not GSM list their messages newest location first.
  if (!IsGsm(call)) std::reverse(entries.begin(), entries.end());
  auto array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(entries.size()));
  if (!array) return E_OUTOFMEMORY;
  for (LONG i = 0; i < static_cast<LONG>(entries.size()); ++i) SafeArrayPutElement(array.get(), &i, &entries[i]);
  *locations = VARIANT(std::move(array));
  return S_OK;
}

HRESULT CMessageService::GetTitle(LONG memory, LONG folder, LONG location, LONG* flag, LONG* first, LONG* second,
                                  BSTR* title) {
  CCall call = Enter("MessageStore.GetTitle", Needs::CurrentModel);
  if (flag == nullptr || first == nullptr || second == nullptr || title == nullptr) return E_POINTER;
  if (call.Failed()) return call.Result();
  // The flag is 1 for a message without a title and 0 for one that has a title, even an empty one,
  // as the text alone would look the same. A failed lookup leaves all four outputs untouched.
  const StoredMessage* stored = MessageAt(call, memory, folder, location);
  if (stored == nullptr) return call.Result();
  *flag = stored->title ? 0 : 1;
  *first = 0;
  *second = 0;
  *title = BSTR(stored->title.value_or(std::u16string()));
  return S_OK;
}

HRESULT CMessageService::SetTitle(LONG memory, LONG folder, LONG location, const BSTR& title) {
  CCall call = Enter("MessageStore.SetTitle", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  StoredMessage* stored = MessageAt(call, memory, folder, location);
  if (stored == nullptr) return call.Result();
  stored->title = std::u16string(title.str());
  return call.Changed();
}

HRESULT CMessageService::CreateFolder(IUnknown* folder) {
  CCall call = Enter("MsgFolderList.CreateFolder", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  const auto* ours = dynamic_cast<const CMsgFolderObject*>(static_cast<IQclMsgFolder*>(
      tsl::com::ComPtr<IUnknown>(folder).As<IQclMsgFolder>().Get()));
  if (ours == nullptr || ours->Name().empty()) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  if (!IsGsm(call)) return call.Fail(QCLSIM_ERROR_NOT_SUPPORTED);
  CMessageSection& section = call.Phone().Get<CMessageSection>();
  // Number 0 lets the phone choose; any other number must be a free own folder's.
  if (ours->Number() != 0) {
    if (ours->Number() < CMessageSection::kFirstOwnFolder || ours->Number() > CMessageSection::kLastFolder ||
        section.Folder(ours->Number()) != nullptr) {
      return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
    }
    section.folders.emplace(ours->Number(), MessageFolder{ours->Name(), {}});
  } else if (section.AddFolder(ours->Name()) == 0) {
    return call.Fail(QCL_ERROR_MSG_FOLDERS_FULL);
  }
  return call.Changed();
}

HRESULT CMessageService::DeleteFolder(BYTE folder) {
  CCall call = Enter("MsgFolderList.DeleteFolder", Needs::CurrentModel);
  if (call.Failed()) return call.Result();
  CMessageSection& section = call.Phone().Get<CMessageSection>();
  if (section.Folder(folder) == nullptr) return call.Fail(QCL_ERROR_MSG_NO_FOLDER);
  if (!section.DeleteFolder(folder)) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  return call.Changed();
}

HRESULT CMessageService::GetFolders(VARIANT* numbers, VARIANT* names) {
  CCall call = Enter("MsgFolderList.GetFolders", Needs::CurrentModel);
  if (numbers == nullptr || names == nullptr) return E_POINTER;
  *numbers = VARIANT();
  *names = VARIANT();
  if (call.Failed()) return call.Result();
  CMessageSection& section = call.Phone().Get<CMessageSection>();
  section.Folder(1);  // the fixed folders exist even where the image has no messages section
  // Counted after the lookup above, which may have added five folders; the arrays are sized from
  // this number and the loop fills one element per folder.
  const auto count = static_cast<ULONG>(section.folders.size());
  auto numberArray = SafeArrayCreateVector(VT_I4, 0, count);
  auto nameArray = SafeArrayCreateVector(VT_BSTR, 0, count);
  // Both arrays are made before either output is set, so when one cannot be allocated the caller
  // gets two empty values and not numbers without names.
  if (!numberArray || !nameArray) return E_OUTOFMEMORY;
  LONG i = 0;
  for (const auto& [number, folder] : section.folders) {
    LONG n = number;
    BSTR name(folder.name);
    SafeArrayPutElement(numberArray.get(), &i, &n);
    SafeArrayPutElement(nameArray.get(), &i, &name);
    ++i;
  }
  *numbers = VARIANT(std::move(numberArray));
  *names = VARIANT(std::move(nameArray));
  return S_OK;
}

// The SMS settings are reached by querying the service but live in an object of their own, made
// anew for each query and handed over with its reference.
HRESULT CMessageService::QueryOther(REFIID iid, void** out) {
  if (iid != IID_IQclSmsSettings) return E_NOINTERFACE;
  *out = static_cast<IQclSmsSettings*>(tsl::com::MakeObject<CSmsSettings>().Detach());
  return S_OK;
}

// Takes any number unchecked, since the valid range and clashes depend on the phone and are judged
// in CreateFolder. Only this object changes, not the phone, hence no call to Changed.
HRESULT CMsgFolderObject::PutNumber(LONG number) {
  CCall call = Enter("MsgFolder.PutNumber", Needs::Nothing);
  if (call.Failed()) return call.Result();
  number_ = number;
  return S_OK;
}

HRESULT CMsgFolderObject::PutName(const BSTR& name) {
  CCall call = Enter("MsgFolder.PutName", Needs::Nothing);
  if (call.Failed()) return call.Result();
  name_ = std::u16string(name.str());
  return S_OK;
}

HRESULT CMsgFolderObject::GetAdapterError(LONG* error) { return AdapterError("MsgFolder.GetAdapterError", error); }

}  // namespace tsl::qclsim
