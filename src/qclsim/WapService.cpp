#include "qclsim/WapService.h"

#include <algorithm>

#include "qclsim/AdvancedSections.h"
#include "qclsim/WapBearer.h"
#include "qclsim/WapBookmark.h"
#include "qclsim/WapSettingGroup.h"

#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
// Also names the operations of the setting group and bookmark copies, whose methods are all inline
// in their headers.
const COperationTable kOperations{
    "WapService.GetSettingGroup",
    "WapService.StoreSettingGroup",
    "WapService.GetActiveGroup",
    "WapService.SetActiveGroup",
    "WapService.GetBearer",
    "WapService.StoreBearer",
    "WapBookmarks.GetBookmark",
    "WapBookmarks.AddBookmark",
    "WapBookmarks.DeleteBookmark",
    "WapService.GetAdapterError",
    "WapSettingGroup.GetName",
    "WapSettingGroup.SetName",
    "WapSettingGroup.GetHomepage",
    "WapSettingGroup.SetHomepage",
    "WapSettingGroup.GetSessionSecurity",
    "WapSettingGroup.SetSessionSecurity",
    "WapSettingGroup.GetSessionType",
    "WapSettingGroup.SetSessionType",
    "WapSettingGroup.GetBearerType",
    "WapSettingGroup.SetBearerType",
    "WapSettingGroup.GetActiveClBearer",
    "WapSettingGroup.SetActiveClBearer",
    "WapSettingGroup.GetActiveCoBearer",
    "WapSettingGroup.SetActiveCoBearer",
    "WapSettingGroup.GetStatus",
    "WapSettingGroup.SetStatus",
    "WapSettingGroup.GetAdapterError",
    "WapBookmark.GetId",
    "WapBookmark.SetId",
    "WapBookmark.GetTitle",
    "WapBookmark.SetTitle",
    "WapBookmark.GetUrl",
    "WapBookmark.SetUrl",
    "WapBookmark.GetStatus",
    "WapBookmark.SetStatus",
    "WapBookmark.GetAdapterError",
};
CWapSection& Wap(CCall& call) { return call.Phone().Get<CWapSection>(); }
}  // namespace

HRESULT CWapService::GetSettingGroup(BYTE group, IQclWapSettingGroup** object) {
  CCall call = Enter("WapService.GetSettingGroup");
  // Checked ahead of the call's own result so that the out pointer can be cleared first: a call
  // that fails later leaves the caller with null.
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (call.Failed()) return call.Result();
  // Groups count from zero: with three groups, 0 to 2 pass and 3 fails.
  if (group >= Wap(call).groups.size()) return call.Fail(QCL_ERROR_WAP_NO_SUCH_GROUP);
  WapGroupData data = Wap(call).groups[group];
  // The bearers are left out of the copy, since GetBearer and StoreBearer handle them one at a
  // time.
  data.bearers.clear();
  // Set only after the range check, so a failed fetch keeps the earlier selection for GetBearer.
  currentGroup_ = group;
  *object = tsl::com::MakeObject<CWapSettingGroup>(std::move(data)).Detach();
  return S_OK;
}

HRESULT CWapService::StoreSettingGroup(BYTE group, LONG bearerType, IQclWapSettingGroup* object) {
  CCall call = Enter("WapService.StoreSettingGroup");
  if (call.Failed()) return call.Result();
  auto* source = dynamic_cast<CWapSettingGroup*>(object);
  if (source == nullptr) return E_POINTER;
  if (group >= Wap(call).groups.size() || bearerType < 0 || bearerType >= QCL_WAP_BEARER_TYPES)
    return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  WapGroupData& stored = Wap(call).groups[group];
  auto bearers = std::move(stored.bearers);
  stored = source->Data();
  stored.bearers = std::move(bearers);
  currentGroup_ = group;
  return call.Changed();
}

HRESULT CWapService::GetActiveGroup(BYTE* group) {
  CCall call = Enter("WapService.GetActiveGroup");
  return Answer(call, group, [&] { return Wap(call).activeGroup; });
}

HRESULT CWapService::SetActiveGroup(BYTE group) {
  CCall call = Enter("WapService.SetActiveGroup");
  if (call.Failed()) return call.Result();
  // Only a group the phone has can be the active one.
  if (group >= Wap(call).groups.size()) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  Wap(call).activeGroup = group;
  Wap(call).MarkPresent();
  return call.Changed();
}

HRESULT CWapService::GetBearer(LONG sessionType, LONG bearerType, IQclWapBearer** bearer) {
  CCall call = Enter("WapService.GetBearer");
  if (bearer == nullptr) return E_POINTER;
  *bearer = nullptr;
  if (call.Failed()) return call.Result();
  // Needs an earlier successful GetSettingGroup or StoreSettingGroup on this same service object;
  // SetActiveGroup does not select a group for this call. The size is checked again because the
  // selection outlives the call that made it.
  if (!currentGroup_ || *currentGroup_ >= static_cast<LONG>(Wap(call).groups.size()))
    return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT);
  // The two types are not range checked: a pair without an entry simply finds nothing.
  const WapBearerEntry* found = Wap(call).groups[*currentGroup_].FindBearer(sessionType, bearerType);
  if (found == nullptr) return call.Fail(QCL_ERROR_WAP_NO_SUCH_BEARER);
  *bearer = tsl::com::MakeObject<CWapBearer>(*currentGroup_, sessionType, bearerType, found->data).Detach();
  return S_OK;
}

HRESULT CWapService::StoreBearer(IQclWapBearer* bearer) {
  CCall call = Enter("WapService.StoreBearer");
  if (call.Failed()) return call.Result();
  auto* source = dynamic_cast<CWapBearer*>(bearer);
  if (source == nullptr) return E_POINTER;
  auto& groups = Wap(call).groups;
  if (source->Group() >= static_cast<LONG>(groups.size())) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT);
  WapBearerEntry* found = groups[source->Group()].FindBearer(source->Session(), source->Type());
  if (found == nullptr) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT);
  found->data = source->Data();
  return call.Changed();
}

HRESULT CWapService::GetBookmark(LONG index, IQclWapBookmark** bookmark) {
  CCall call = Enter("WapBookmarks.GetBookmark");
  if (bookmark == nullptr) return E_POINTER;
  *bookmark = nullptr;
  if (call.Failed()) return call.Result();
  const auto& bookmarks = Wap(call).bookmarks;
  // The index is a position, not a bookmark id. A client can count up from 0 until this error ends
  // the walk: with two bookmarks, index 2 gives it, and with an empty list index 0 does.
  if (index < 0 || index >= static_cast<LONG>(bookmarks.size())) return call.Fail(QCL_ERROR_WAP_END_OF_BOOKMARKS);
  *bookmark = tsl::com::MakeObject<CWapBookmark>(bookmarks[index]).Detach();
  return S_OK;
}

HRESULT CWapService::AddBookmark(IQclWapBookmark* bookmark) {
  CCall call = Enter("WapBookmarks.AddBookmark");
  if (call.Failed()) return call.Result();
  auto* source = dynamic_cast<CWapBookmark*>(bookmark);
  if (source == nullptr) return E_POINTER;
  const std::optional<SHORT> id = Wap(call).FreeBookmarkId();
  if (!id) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT);
  WapBookmarkData data = source->Data();
  data.id = *id;
  Wap(call).bookmarks.push_back(std::move(data));
  Wap(call).MarkPresent();
  return call.Changed();
}

HRESULT CWapService::DeleteBookmark(SHORT id) {
  CCall call = Enter("WapBookmarks.DeleteBookmark");
  if (call.Failed()) return call.Result();
  auto& bookmarks = Wap(call).bookmarks;
  const auto found = std::find_if(bookmarks.begin(), bookmarks.end(), [&](const WapBookmarkData& b) { return b.id == id; });
  if (found == bookmarks.end()) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT);
  bookmarks.erase(found);
  return call.Changed();
}

HRESULT CWapService::GetAdapterError(LONG* error) { return AdapterError("WapService.GetAdapterError", error); }

}  // namespace tsl::qclsim
