#include "items/messages/Messages.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>

#include "items/CsvFile.h"
#include "items/Pits.h"
#include "items/QclCalls.h"
#include "items/messages/Message.h"
#include "items/messages/MsgFolder.h"
#include "items/messages/VoiceMemos.h"
#include "platform/com.h"
#include "platform/safearray.h"
#include "platform/text.h"
#include "qcl/QclMessages.h"
#include "taskapi/TaskContext.h"

namespace {
// The voice memo list exists exactly once and has to stay the first row: VoiceMemos() takes child
// 0, and the loops over folders and messages start at child 1.
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_MESSAGES_VOICE_MEMOS, "messages_voicememos", CVoiceMemos, 1, 1),
    OBJECT_ROW(PIT_FOLDER_OWNFOLDER, "message_ownfolder", CMsgFolder, 0, kUnlimited),
    OBJECT_ROW(PIT_MESSAGE_INBOX, "inbox_message", CMessage, 0, kUnlimited),
    OBJECT_ROW(PIT_MESSAGE_OUTBOX, "outbox_message", CMessage, 0, kUnlimited),
    OBJECT_ROW(PIT_MESSAGE_ARCHIVE, "archive_message", CMessage, 0, kUnlimited),
    OBJECT_ROW(PIT_MESSAGE_TEMPLATE, "template_message", CMessage, 0, kUnlimited),
    OBJECT_ROW(PIT_MESSAGE_OWNFOLDER, "ownfolder_message", CMessage, 0, kUnlimited),
    kEndOfMap,
};

constexpr int kUnreadFolder = 1;
constexpr int kTemplatesFolder = 5;
constexpr LONG kLastFolderNumber = 255;  // the folder list takes numbers of 8 bits
constexpr std::size_t kShortFolderName = 14;
constexpr LONG kLastLocation = 0xFFFF;  // locations are 16 bits
constexpr LONG kLegacyNothingThere = QCL_ERROR_MSG_LEGACY_EMPTY;

// Besides marking what to skip, this sets where a write begins: the first stored template goes to
// location 21 on a GSM phone and to 16 on others.
int PresetTemplates(CTaskContext& ctx) { return ctx.IsGsmPhone() ? 20 : 15; }

// The preset templates sit at the lowest locations of the templates folder and stay as they are.
bool IsPreset(CTaskContext& ctx, int folder, LONG location) {
  // Locations count from 1, so the limit itself is still a preset: on a GSM phone template 20 is
  // skipped and 21 is read or erased. The same location in another folder is an ordinary message.
  return folder == kTemplatesFolder && location <= PresetTemplates(ctx);
}

tsl::com::ComPtr<IQclMessageStore> Store(CTaskContext& ctx) {
  return QueryQclInterface<IQclMessageStore>(TaskService<IQclMessageService>(ctx).Get());
}

tsl::com::ComPtr<IQclMsgFolderList> FolderListOf(CTaskContext& ctx) {
  return QueryQclInterface<IQclMsgFolderList>(TaskService<IQclMessageService>(ctx).Get());
}

// A success code without an object becomes E_POINTER, so a caller that has tested hr may use the
// pointer without a second test.
template <class T>
tsl::com::ComPtr<T> NewObject(const CLSID& clsid, HRESULT& hr) {
  tsl::com::ComPtr<T> object;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, tsl::com::InterfaceId<T>, reinterpret_cast<void**>(&object));
  if (SUCCEEDED(hr) && !object) hr = E_POINTER;
  return object;
}

// The elements of a one-dimensional array of the given element type; false when it is none.
template <class T>
bool Elements(const VARIANT& v, VARTYPE vt, std::vector<T>& out) {
  // The type must match exactly: an array of another element type is refused, not converted.
  if (v.vt != (VT_ARRAY | vt) || !v.parray || SafeArrayGetDim(v.parray.get()) != 1) return false;
  LONG lower = 0;
  // With these start values a bound that cannot be read leaves an empty range, and the loop below
  // does not run.
  LONG upper = -1;
  SafeArrayGetLBound(v.parray.get(), 1, &lower);
  SafeArrayGetUBound(v.parray.get(), 1, &upper);
  // Bounds 0 to 2 reserve 3 elements and the empty array's 0 to -1 reserves none. The max keeps a
  // negative count from turning into a huge unsigned size.
  out.reserve(static_cast<std::size_t>(std::max(0L, static_cast<long>(upper) - lower + 1)));
  for (LONG i = lower; i <= upper; ++i) {
    T element{};
    // The elements fetched so far stay in out; both callers drop them when the answer is false.
    if (FAILED(SafeArrayGetElement(v.parray.get(), &i, &element))) return false;
    out.push_back(std::move(element));
  }
  return true;
}

BSTR CutFolderName(CTaskContext& ctx, const BSTR& name) {
  const std::u16string_view text = name.str();
  if (text.size() > kShortFolderName && ctx.HasTrait(kModelShortFolderNames)) {
    return BSTR(tsl::text::CutToLength(text, kShortFolderName));
  }
  return name;
}

// Answers -1 when the error code itself cannot be fetched.
LONG LastError(IQclLegacyMessageService& service) {
  LONG error = -1;
  if (FAILED(service.GetLastError(&error))) return -1;
  return error;
}

}  // namespace

IMPLEMENT_PHONE_ITEM(CMessages, CObjectPhoneItem, kRows)

CObjectPhoneItem& CMessages::VoiceMemos() const {
  return *static_cast<CObjectPhoneItem*>(GetChild(0));
}

// Folders 1 and 2 are both the inbox. A number outside 1 to 5 counts as an own folder, and that
// includes 0, which ReadLegacy uses for a storage status without a folder.
int CMessages::FolderPit(int folder) {
  switch (folder) {
    case 1:
    case 2: return PIT_FOLDER_INBOX;
    case 3: return PIT_FOLDER_OUTBOX;
    case 4: return PIT_FOLDER_ARCHIVE;
    case 5: return PIT_FOLDER_TEMPLATES;
    default: return PIT_FOLDER_OWNFOLDER;
  }
}

int CMessages::ListPit(int folder) {
  switch (FolderPit(folder)) {
    case PIT_FOLDER_INBOX: return PIT_MESSAGE_INBOX;
    case PIT_FOLDER_OUTBOX: return PIT_MESSAGE_OUTBOX;
    case PIT_FOLDER_ARCHIVE: return PIT_MESSAGE_ARCHIVE;
    case PIT_FOLDER_TEMPLATES: return PIT_MESSAGE_TEMPLATE;
    default: return PIT_MESSAGE_OWNFOLDER;
  }
}

// Not a full inverse of FolderPit: the inbox answers 2 and never 1, and own folders answer 0
// because their numbers differ from folder to folder.
int CMessages::FolderForPit(int pit) {
  switch (pit) {
    case PIT_FOLDER_INBOX:
    case PIT_MESSAGE_INBOX: return 2;
    case PIT_FOLDER_OUTBOX:
    case PIT_MESSAGE_OUTBOX: return 3;
    case PIT_FOLDER_ARCHIVE:
    case PIT_MESSAGE_ARCHIVE: return 4;
    case PIT_FOLDER_TEMPLATES:
    case PIT_MESSAGE_TEMPLATE: return 5;
    default: return 0;
  }
}

// Reports nothing itself, so that CreateFolders can go on without a list; ListFolders is the
// variant that reports.
HRESULT CMessages::GetFolderList(CTaskContext& ctx, FolderList& list) {
  list = {};
  if (!ctx.IsGsmPhone()) {
    static constexpr std::array<const char16_t*, 4> kNames = {u"Inbox", u"Outbox", u"Archive", u"Templates"};
    for (LONG i = 0; i < 4; ++i) {
      // The names stand in folder order: Inbox becomes 2 and Templates 5. Folder 1 is not in this
      // list, which is why the read and the erase visit it separately.
      list.numbers.push_back(i + 2);
      list.names.emplace_back(kNames[static_cast<std::size_t>(i)]);
    }
    return S_OK;
  }
  VARIANT numbers;
  VARIANT names;
  if (const HRESULT hr = FolderListOf(ctx)->GetFolders(&numbers, &names); FAILED(hr)) return hr;
  // Callers use one index for both vectors, so arrays of different length are refused and the list
  // is emptied rather than left half filled.
  if (!Elements(numbers, VT_I4, list.numbers) || !Elements(names, VT_BSTR, list.names) ||
      list.numbers.size() != list.names.size()) {
    list = {};
    return E_UNEXPECTED;
  }
  return S_OK;
}

bool CMessages::ListFolders(CTaskContext& ctx, FolderList& list) {
  const HRESULT hr = GetFolderList(ctx, list);
  if (FAILED(hr)) ctx.ReportFailure(hr, PIT_MESSAGES);
  return SUCCEEDED(hr);
}

int CMessages::CountFolders(CTaskContext& ctx) {
  // Stays -1 until the list is there, which keeps a failed listing apart from a phone where no
  // listed folder is selected.
  int count = -1;
  Guarded(ctx, PIT_MESSAGES, [&] {
    FolderList list;
    if (!ListFolders(ctx, list)) return;
    count = 0;
    // Folder 1 counts when it is listed: a GSM list of 1, 2, 3 and 6 with just the inbox selected
    // gives 2. The read and erase loops report one step per listed folder in the same way.
    for (LONG folder : list.numbers) count += ctx.IsSelected(FolderPit(folder)) ? 1 : 0;
  });
  return count;
}

void CMessages::CountReadWork(CTaskContext& ctx) {
  if (!ctx.IsChosen(PIT_MESSAGES)) return;
  if (ctx.IsLegacyModel()) {
    ctx.AddToProgressTotal(2);  // one for each memory
    return;
  }
  // Leaves out both -1 for a failed listing and 0 for nothing selected.
  if (const int folders = CountFolders(ctx); folders > 0) ctx.AddToProgressTotal(folders);
  VoiceMemos().CountReadWork(ctx);
}

void CMessages::CountEraseWork(CTaskContext& ctx) {
  if (!ctx.IsChosen(PIT_MESSAGES) || ctx.IsLegacyModel()) return;
  if (const int folders = CountFolders(ctx); folders > 0) ctx.AddToProgressTotal(folders);
  VoiceMemos().CountEraseWork(ctx);
}

void CMessages::CountWriteWork(CTaskContext& ctx) {
  if (!ctx.IsChosen(PIT_MESSAGES) || ctx.IsLegacyModel()) return;
  // A failed count of -1 must not take a step away from the items counted below, so it becomes 0.
  int work = std::max(CountFolders(ctx), 0);  // the write erases first
  const bool folders = ctx.IsChosen(PIT_FOLDER_OWNFOLDER);
  // Adds one step per chosen folder or message item, with the filters of CreateFolders and
  // StoreMessages. Five selected folders to erase, two own folders and ten messages make 17.
  for (std::size_t i = 1; i < GetChildCount(); ++i) {
    const int pit = GetChild(i)->GetPit();
    if (pit == PIT_FOLDER_OWNFOLDER ? folders : ctx.IsChosen(pit)) ++work;
  }
  if (work > 0) ctx.AddToProgressTotal(work);
  VoiceMemos().CountWriteWork(ctx);
}

std::vector<LONG> CMessages::Locations(CTaskContext& ctx, int folder, int memory) {
  VARIANT list;
  const HRESULT hr = Store(ctx)->ListLocations(0, memory, QCL_MSG_LIST_ALL, folder, &list);
  std::vector<LONG> locations;
  if (FAILED(hr)) {
    // A failed listing with nothing returned is an empty folder.
    if (list.vt != VT_EMPTY) ctx.ReportFailure(hr, PIT_MESSAGES);
    return locations;
  }
  // A successful listing without an array is an empty folder as well.
  if (list.vt == VT_EMPTY) return locations;
  if (!Elements(list, VT_I4, locations)) {
    ctx.ReportFailure(E_UNEXPECTED, PIT_MESSAGES);
    return {};
  }
  // The location is the low 16 bits of an entry: 0x00020005 stands for location 5.
  for (LONG& entry : locations) entry &= 0xFFFF;
  // Phones that are not GSM list from the highest location down.
  if (!ctx.IsGsmPhone()) std::reverse(locations.begin(), locations.end());
  // The order matters for a later write: ReadFolder adds messages in this order, and StoreMessages
  // hands out rising locations in the order of the children.
  return locations;
}

// folder is where the phone is asked, listFolder is what the record is filed under. A message that
// cannot be fetched ends the walk through this folder and memory; those read before it stay.
void CMessages::ReadFolder(CTaskContext& ctx, int folder, int listFolder, int memory) {
  const auto service = TaskService<IQclMessageService>(ctx);
  const auto store = Store(ctx);
  const int pit = ListPit(listFolder);
  for (const LONG location : Locations(ctx, folder, memory)) {
    if (IsPreset(ctx, folder, location)) continue;
    tsl::com::ComPtr<IUnknown> object;
    if (const HRESULT hr = service->GetMessage(memory, folder, static_cast<SHORT>(location), &object); FAILED(hr)) {
      ctx.ReportFailure(hr, PIT_MESSAGES);
      return;
    }
    // Messages of folder 1 are inbox messages too, and keep their folder.
    auto* message = AddChildAs<CMessage>(pit);
    // Starts at 1, the state without a title; the title is taken when the call sets 0.
    LONG flag = 1;
    LONG first = 0;
    LONG second = 0;
    BSTR title;
    // A title that cannot be read is lost to the backup: the user hears of it.
    if (const HRESULT hr = store->GetTitle(memory, folder, location, &flag, &first, &second, &title); FAILED(hr)) {
      ctx.ReportFailure(hr, PIT_MESSAGES);
    } else if (flag == 0) {
      message->SetTitle(title);
    }
    // Folder and memory are kept on the record because StoreMessages takes the destination from
    // them.
    message->SetFolderId(listFolder);
    message->SetMemory(memory);
    message->ReadFromQclMessage(ctx, &Required(object));
    ctx.MarkInMemory(pit);
  }
}

void CMessages::EraseFolder(CTaskContext& ctx, int folder, int memory) {
  const auto store = Store(ctx);
  // The locations are collected in full before the first delete, so the walk does not depend on
  // how the phone's list changes meanwhile. The first failed delete ends it.
  for (const LONG location : Locations(ctx, folder, memory)) {
    if (IsPreset(ctx, folder, location)) continue;
    if (const HRESULT hr = store->DeleteMessage(memory, folder, location); FAILED(hr)) {
      ctx.ReportFailure(hr, PIT_MESSAGES);
      return;
    }
  }
}

void CMessages::ReadFromPhone(CTaskContext& ctx) {
  if (!ctx.IsChosen(PIT_MESSAGES)) return;
  // Legacy models have no folder list here, and their read leaves the voice memos out.
  if (ctx.IsLegacyModel()) {
    ReadLegacy(ctx);
    return;
  }
  ctx.ReportProgress(PIT_MESSAGES, 0);
  Guarded(ctx, PIT_MESSAGES, [&] {
    FolderList list;
    if (!ListFolders(ctx, list)) return;
    const bool gsm = ctx.IsGsmPhone();
    // Folder 1 is read whether or not the phone lists it, since the fixed list of other phones
    // starts at 2. Just GSM phones have a SIM memory to read.
    if (ctx.IsSelected(PIT_FOLDER_INBOX)) {
      if (gsm) ReadFolder(ctx, kUnreadFolder, kUnreadFolder, QCL_MSG_MEMORY_SIM);
      ReadFolder(ctx, kUnreadFolder, kUnreadFolder, QCL_MSG_MEMORY_PHONE);
    }
    // Own folders become items of their own, so an empty one is kept too and a later write can
    // create it again.
    if (ctx.IsSelected(PIT_FOLDER_OWNFOLDER)) {
      for (std::size_t i = 0; i < list.numbers.size(); ++i) {
        if (FolderPit(list.numbers[i]) != PIT_FOLDER_OWNFOLDER) continue;
        auto* folder = AddChildAs<CMsgFolder>(PIT_FOLDER_OWNFOLDER);
        folder->SetFolderId(list.numbers[i]);
        folder->SetFolderName(list.names[i]);
        ctx.MarkInMemory(PIT_FOLDER_OWNFOLDER);
      }
    }
    for (const LONG f : list.numbers) {
      const int folder = static_cast<int>(f);
      if (!ctx.IsSelected(FolderPit(folder))) continue;
      // Folder 1 was read above with the inbox; reading it again would keep its messages twice.
      if (folder != kUnreadFolder) {
        if (gsm) ReadFolder(ctx, folder, folder, QCL_MSG_MEMORY_SIM);
        ReadFolder(ctx, folder, folder, QCL_MSG_MEMORY_PHONE);
      }
      // Reported for folder 1 as well, although it was read above, because CountFolders counted
      // it.
      ctx.ReportProgress(FolderPit(folder), 1);
    }
  });
  // Stands outside the guarded block: a folder list that fails ends the message part, and the
  // voice memos are still read.
  VoiceMemos().ReadFromPhone(ctx);
}

void CMessages::ReadLegacy(CTaskContext& ctx) {
  ctx.ReportProgress(PIT_MESSAGES, 0);
  Guarded(ctx, PIT_MESSAGES, [&] {
    const auto service = TaskService<IQclLegacyMessageService>(ctx);
    LONG counts[2] = {0, 0};  // by memory flag: 0 SIM, 1 phone
    // Both counts are needed before the first message; if one fails, nothing is read from either
    // memory.
    if (FAILED(service->GetPhoneMemoryCount(&counts[1])) || FAILED(service->GetSimMemoryCount(&counts[0]))) {
      ctx.ReportAdapterError(LastError(*service), PIT_MESSAGES);
      return;
    }
    for (LONG flag = 0; flag < 2; ++flag) {
      // The service numbers messages from 1. One that fails is passed over and the walk goes on,
      // unlike in ReadFolder.
      for (LONG k = 1; k <= counts[flag]; ++k) {
        tsl::com::ComPtr<IQclLegacyMessage> message;
        if (FAILED(service->GetMessage(flag, k, &message, 0))) {
          // The phone's mark of an index that holds nothing.
          if (const LONG error = LastError(*service); error != kLegacyNothingThere) {
            ctx.ReportAdapterError(error, PIT_MESSAGES);
          }
          continue;
        }
        IQclLegacyMessage& legacy = Required(message);
        LONG storage = 0;
        if (FAILED(legacy.GetStorageStatus(&storage))) {
          ctx.ReportAdapterError(LastError(*service), PIT_MESSAGES);
          continue;
        }
        // Status 0 to 2 goes to the outbox (3), 3 and 4 to the inbox (2). Another value, such as
        // 7, gives folder 0, which ListPit files with the own-folder messages.
        const int folder = storage >= 0 && storage <= 2 ? 3 : (storage == 3 || storage == 4 ? 2 : 0);
        const int pit = ListPit(folder);
        if (!ctx.IsSelected(pit)) continue;
        auto* record = AddChildAs<CMessage>(pit);
        record->SetFolderId(folder);
        // Memory numbers on the record start at 1: flag 0 is kept as 1 and flag 1 as 2.
        record->SetMemory(flag + 1);
        // A storage status the table has no folder for is kept as it is, so nothing is lost.
        record->SetMessageStatus(storage);
        record->FillFromLegacyMessage(ctx, legacy, *service);
        ctx.MarkInMemory(pit);
      }
      // One step for each of the two memories, as CountReadWork announced for legacy models.
      ctx.ReportProgress(PIT_MESSAGES, 1);
    }
  });
}

void CMessages::EraseMessages(CTaskContext& ctx) {
  ctx.ReportProgress(PIT_MESSAGES, 0);
  Guarded(ctx, PIT_MESSAGES, [&] {
    FolderList list;
    if (!ListFolders(ctx, list)) return;
    const bool gsm = ctx.IsGsmPhone();
    // As in the read, folder 1 is emptied even when the list does not name it, and is left out of
    // the loop below.
    if (ctx.IsSelected(PIT_FOLDER_INBOX)) {
      if (gsm) EraseFolder(ctx, kUnreadFolder, QCL_MSG_MEMORY_SIM);
      EraseFolder(ctx, kUnreadFolder, QCL_MSG_MEMORY_PHONE);
    }
    for (const LONG f : list.numbers) {
      const int folder = static_cast<int>(f);
      if (!ctx.IsSelected(FolderPit(folder))) continue;
      if (folder != kUnreadFolder) {
        EraseFolder(ctx, folder, QCL_MSG_MEMORY_PHONE);
        if (gsm) EraseFolder(ctx, folder, QCL_MSG_MEMORY_SIM);
      }
      // An own folder is deleted after its messages, and a failed delete does not keep the
      // following folders from being handled.
      if (FolderPit(folder) == PIT_FOLDER_OWNFOLDER) {
        // The delete takes 8 bits: a larger number would name another folder.
        const HRESULT hr = f < 0 || f > kLastFolderNumber ? E_INVALIDARG
                                                           : FolderListOf(ctx)->DeleteFolder(static_cast<BYTE>(f));
        if (FAILED(hr)) ctx.ReportFailure(hr, PIT_FOLDER_OWNFOLDER);
      }
      ctx.ReportProgress(FolderPit(folder), 1);
    }
  });
}

void CMessages::EraseFromPhone(CTaskContext& ctx) {
  if (!ctx.IsChosen(PIT_MESSAGES) || ctx.IsLegacyModel()) return;
  EraseMessages(ctx);
  VoiceMemos().EraseFromPhone(ctx);
}

// Messages refer to their folder by the backup's number, but the phone picks a new one. The folder
// lists from before and after the creation are compared to find which new number belongs to which
// old one.
std::vector<std::pair<LONG, LONG>> CMessages::CreateFolders(CTaskContext& ctx) {
  std::vector<std::pair<LONG, LONG>> renumbered;
  if (!ctx.IsChosen(PIT_FOLDER_OWNFOLDER)) return renumbered;
  struct Created {
    LONG oldNumber;
    std::u16string name;
  };
  std::vector<Created> created;
  FolderList before;
  // A failure here does not stop the creation; it just means that no old number can be matched to
  // a new one.
  bool listed = SUCCEEDED(GetFolderList(ctx, before));
  for (std::size_t i = 1; i < GetChildCount(); ++i) {
    if (GetChild(i)->GetPit() != PIT_FOLDER_OWNFOLDER) continue;
    auto& folder = static_cast<CMsgFolder&>(*GetChild(i));
    HRESULT hr = S_OK;
    const auto object = NewObject<IQclMsgFolder>(CLSID_QclMsgFolder, hr);
    if (SUCCEEDED(hr)) {
      const BSTR name = CutFolderName(ctx, folder.GetFolderName());
      // The phone chooses the number. A folder object that did not take both is not created.
      hr = object->PutName(name);
      if (SUCCEEDED(hr)) hr = object->PutNumber(0);
      if (SUCCEEDED(hr)) hr = FolderListOf(ctx)->CreateFolder(object.Get());
      if (SUCCEEDED(hr)) {
        folder.SetStatus(ITEM_WRITTEN);
        // Keeps the name as it was sent, after any cut, for the comparison with the phone's list.
        created.push_back({folder.GetFolderId(), std::u16string(name.str())});
      }
    }
    if (FAILED(hr)) ctx.ReportFailure(hr, PIT_FOLDER_OWNFOLDER);
    // Reported for a failed folder too, since CountWriteWork counted it.
    ctx.ReportProgress(PIT_FOLDER_OWNFOLDER, 1);
  }
  // The phone numbered the new folders: each takes the number of the first new folder of its
  // name, in creation order. Without the lists the backup's numbers stay.
  FolderList after;
  if (created.empty() || !listed || FAILED(GetFolderList(ctx, after))) return renumbered;
  std::vector<LONG> old = before.numbers;
  // binary_search below needs sorted numbers. The sort works on a copy, so the list keeps its
  // numbers and names parallel.
  std::sort(old.begin(), old.end());
  // Marks numbers already given away, so equal names get different folders. If old folders 8 and 9
  // are both called "Work" and the phone adds 6 and 7 under that name, the pairs are (8, 6) and
  // (9, 7).
  std::vector<bool> taken(after.numbers.size(), false);
  for (const Created& folder : created) {
    for (std::size_t i = 0; i < after.numbers.size(); ++i) {
      if (taken[i] || std::binary_search(old.begin(), old.end(), after.numbers[i]) ||
          after.names[i].str() != folder.name) {
        continue;
      }
      taken[i] = true;
      renumbered.emplace_back(folder.oldNumber, after.numbers[i]);
      break;
    }
  }
  return renumbered;
}

void CMessages::StoreMessages(CTaskContext& ctx, const std::vector<std::pair<LONG, LONG>>& renumbered) {
  const auto service = TaskService<IQclMessageService>(ctx);
  // Each folder and memory numbers its own locations, from 1 and the templates above the presets:
  // the phone takes locations of 16 bits, and one count over every folder would run out long before
  // any folder is full.
  std::map<std::pair<LONG, LONG>, LONG> lastLocations;  // by memory and folder
  std::set<std::pair<LONG, LONG>> full;                 // reported once each
  // The message class is looked up once: a lookup per message would read the registry per message.
  tsl::com::ComPtr<IClassFactory> factory;
  const HRESULT found =
      CoGetClassObject(CLSID_QclMessage, CLSCTX_ALL, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  for (std::size_t i = 1; i < GetChildCount(); ++i) {
    const int pit = GetChild(i)->GetPit();
    if (pit == PIT_FOLDER_OWNFOLDER || !ctx.IsChosen(pit)) continue;
    auto& message = static_cast<CMessage&>(*GetChild(i));
    tsl::com::ComPtr<IQclMessage> object;
    HRESULT hr = FAILED(found) ? found
                               : factory->CreateInstance(nullptr, IID_IQclMessage, reinterpret_cast<void**>(&object));
    if (SUCCEEDED(hr) && !object) hr = E_POINTER;
    if (FAILED(hr)) _com_issue_error(hr);
    // A message the phone cannot take was reported by the record and is not stored.
    if (!message.WriteToQclMessage(ctx, object.Get())) continue;
    const LONG memory = message.GetMemory();
    LONG folder = message.GetFolderId();
    if (pit == PIT_MESSAGE_OWNFOLDER) {
      const auto it = std::find_if(renumbered.begin(), renumbered.end(), [&](const auto& p) { return p.first == folder; });
      if (it != renumbered.end()) folder = it->second;
    }
    const std::pair<LONG, LONG> key{memory, folder};
    LONG& last = lastLocations.try_emplace(key, folder == kTemplatesFolder ? PresetTemplates(ctx) : 0).first->second;
    if (last >= kLastLocation) {
      if (full.insert(key).second) ctx.ReportComError(_com_error(DISP_E_OVERFLOW), pit);
      continue;
    }
    const LONG location = ++last;
    if (hr = service->StoreMessage(memory, folder, location, object.Get()); FAILED(hr)) {
      ctx.ReportFailure(hr, pit);
      continue;
    }
    message.SetStatus(ITEM_WRITTEN);
    ctx.ReportProgress(pit, 1);
    // Only now: a title set after a failed store would rename whatever else sits there.
    if (const BSTR title = message.GetTitle(); !title.str().empty()) {
      if (hr = Store(ctx)->SetTitle(memory, folder, location, title); FAILED(hr)) ctx.ReportFailure(hr, pit);
    }
  }
}

void CMessages::WriteToPhone(CTaskContext& ctx) {
  if (!ctx.IsChosen(PIT_MESSAGES) || ctx.IsLegacyModel()) return;
  // Erasing has to come first: it removes the selected own folders, so the list CreateFolders
  // takes beforehand no longer holds them and their names are free for the new ones.
  EraseMessages(ctx);
  ctx.ReportProgress(PIT_MESSAGES, 0);
  Guarded(ctx, PIT_MESSAGES, [&] { StoreMessages(ctx, CreateFolders(ctx)); });
  VoiceMemos().WriteToPhone(ctx);
}

void CMessages::LoadFromCsv(CCsvFile& file) {
  static constexpr CsvRecordKind kKinds[] = {{PIT_MESSAGE_INBOX},    {PIT_MESSAGE_OUTBOX},   {PIT_MESSAGE_ARCHIVE},
                                             {PIT_MESSAGE_TEMPLATE}, {PIT_FOLDER_OWNFOLDER}, {PIT_MESSAGE_OWNFOLDER}};
  // The voice memo list is fixed: it stays and loads its memos after the messages.
  if (BeginCollectionLoad(file, false)) {
    LoadRecords(file, kKinds);
    FindChild(PIT_MESSAGES_VOICE_MEMOS)->LoadFromCsv(file);
  }
  file.LeaveObject(*this);
}
