#include "items/advanced/WAPSettings.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "items/ChildIterator.h"
#include "items/CsvFile.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "items/RecordFailure.h"
#include "items/advanced/EndOfWalk.h"
#include "items/advanced/WAPBearer.h"
#include "items/advanced/WAPSettingGroup.h"
#include "qcl/QclWap.h"
#include "taskapi/HRException.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_WAP_ACTIVE_GROUP, "wap_active_group", VT_I4, 1, 1),
    OBJECT_ROW(PIT_WAP_SETTING_GROUP, "wap_setting_group", CWAPSettingGroup, 0, kUnlimited),
    OBJECT_ROW(PIT_WAP_BEARER, "wsg_bearer", CWAPBearer, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CWAPSettings, CObjectPhoneItem, kRows)

void CWAPSettings::LoadFromCsv(CCsvFile& file) {
  static constexpr CsvRecordKind kKinds[] = {{PIT_WAP_SETTING_GROUP}, {PIT_WAP_BEARER}};
  if (BeginCollectionLoad(file, true)) {
    LoadRecords(file, kKinds);
    // A bearer line without its setting group belongs to the group of its place among the bearers.
    int place = 0;
    // `place` also counts the bearers that already have a group: the third bearer line gets 2 if
    // it has none, whatever the first two name.
    CChildIterator bearers(*this, PIT_WAP_BEARER);
    while (CPhoneItem* bearer = bearers.Next()) static_cast<CWAPBearer&>(*bearer).SetSettingGroupIfMissing(place++);
    SetStatus(ITEM_READ);
  }
  // LeaveObject is called even when the load did not begin.
  file.LeaveObject(*this);
}

namespace {

using tsl::com::ComPtr;

// Group numbers are 8-bit: the walks stop after the last number rather than wrap around.
constexpr int kGroupNumbers = 256;

ComPtr<IQclWapService> WapService(CTaskContext& ctx) { return TaskService<IQclWapService>(ctx); }

}  // namespace

// One unit for the active group number and one for the whole walk over the groups, however many
// there are.
void CWAPSettings::CountReadWork(CTaskContext& ctx) {
  if (IsChosen(ctx)) ctx.AddToProgressTotal(2);
}

void CWAPSettings::CountEraseWork(CTaskContext& ctx) {
  if (IsChosen(ctx)) ctx.AddToProgressTotal(2);
}

void CWAPSettings::CountWriteWork(CTaskContext& ctx) {
  if (IsChosen(ctx)) ctx.AddToProgressTotal(1 + static_cast<int>(GetChildCount()));
}

void CWAPSettings::ReadFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  const ComPtr<IQclWapService> wap = Guarded(ctx, PIT_WAP_SETTINGS, ComPtr<IQclWapService>(), [&] { return WapService(ctx); });
  if (!wap) return;
  ctx.ReportProgress(PIT_WAP_SETTINGS, 0);
  const bool done = Guarded(ctx, PIT_WAP_SETTING_GROUP, [&] {
    // The dereference relies on the active group row being required (1, 1) in kRows.
    auto& active = static_cast<CPropertyPhoneItem&>(*FindChild(PIT_WAP_ACTIVE_GROUP));
    BYTE number = 0;
    if (const HRESULT hr = wap->GetActiveGroup(&number); FAILED(hr)) {
      active.SetResult(active.GetStatus(), hr, -1);
      ctx.ReportFailure(hr, PIT_WAP_SETTING_GROUP);
    } else {
      SetRead(active, static_cast<LONG>(number));
    }
    ctx.ReportProgress(PIT_WAP_ACTIVE_GROUP, 1);
    for (int k = 0; k < kGroupNumbers; ++k) {
      ComPtr<IQclWapSettingGroup> object;
      if (FAILED(wap->GetSettingGroup(static_cast<BYTE>(k), &object))) {
        EndOfWalk(ctx, *wap, QCL_ERROR_WAP_NO_SUCH_GROUP, PIT_WAP_SETTING_GROUP);
        break;
      }
      CWAPSettingGroup* group = AddChildAs<CWAPSettingGroup>(PIT_WAP_SETTING_GROUP);
      if (!group) throw CHRException(E_POINTER);
      group->ReadFromQclGroup(ctx, Required(object));
      // -1 marks a value the phone did not give, and either one missing skips the group's bearers.
      // Otherwise the two numbers are not used further: all types and sessions are tried.
      LONG session = -1, type = -1;
      if (const HRESULT hr = object->GetSessionType(&session); FAILED(hr)) ctx.ReportFailure(hr, PIT_WSG_SESSION_TYPE);
      if (const HRESULT hr = object->GetBearerType(&type); FAILED(hr)) ctx.ReportFailure(hr, PIT_WSG_BEARER_TYPE);
      if (session < 0 || type < 0) continue;
      for (LONG t = 0; t < QCL_WAP_BEARER_TYPES; ++t)
        for (LONG s = 0; s < QCL_WAP_SESSION_TYPES; ++s) ReadBearer(ctx, s, t, k);
    }
  });
  // An exception in the walk leaves the item without ITEM_READ, though the groups added so far
  // stay as children.
  if (!done) return;
  ctx.ReportProgress(PIT_WAP_SETTING_GROUP, 1);
  SetStatus(ITEM_READ);
}

// `group` is not passed to the phone; it is just recorded in the new item, so that a later write
// can put the bearer back under its group.
void CWAPSettings::ReadBearer(CTaskContext& ctx, LONG session, LONG type, int group) {
  ComPtr<IQclWapBearer> bearer;
  // A combination the group does not have is not a failure.
  const ComPtr<IQclWapService> wap = WapService(ctx);
  if (FAILED(wap->GetBearer(session, type, &bearer))) {
    EndOfWalk(ctx, *wap, QCL_ERROR_WAP_NO_SUCH_BEARER, PIT_WAP_BEARER);
    return;
  }
  CWAPBearer* item = AddChildAs<CWAPBearer>(PIT_WAP_BEARER);
  if (!item) _com_issue_error(E_OUTOFMEMORY);
  item->ReadFromQclBearer(ctx, session, type, group, Required(bearer));
}

void CWAPSettings::WriteToPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  const ComPtr<IQclWapService> wap = WapService(ctx);
  ctx.ReportProgress(PIT_WAP_SETTINGS, 0);
  // The records by kind, and the bearers by their group, so that no group rescans the children.
  std::vector<CWAPSettingGroup*> groups;
  std::unordered_map<int, std::vector<CWAPBearer*>> bearersOf;
  for (std::size_t i = 0; i < GetChildCount(); ++i) {
    CPhoneItem* child = GetChild(i);
    if (child->GetPit() == PIT_WAP_SETTING_GROUP) groups.push_back(static_cast<CWAPSettingGroup*>(child));
    if (child->GetPit() == PIT_WAP_BEARER) {
      auto* bearer = static_cast<CWAPBearer*>(child);
      bearersOf[bearer->GetSettingGroup()].push_back(bearer);
    }
  }
  int first = -1;
  std::set<int> worked;  // the groups written without any failure
  const int count = std::min<int>(static_cast<int>(groups.size()), kGroupNumbers);
  for (int k = 0; k < count; ++k) {
    ComPtr<IQclWapSettingGroup> object;
    // A phone with fewer groups than the backup: the rest cannot be written, and that is said.
    if (const HRESULT hr = wap->GetSettingGroup(static_cast<BYTE>(k), &object); FAILED(hr)) {
      for (int rest = k; rest < count; ++rest)
        ReportRecordFailure(ctx, hr, PIT_WAP_SETTING_GROUP,
                            "WAP setting group " + std::to_string(rest) + " " +
                                QuotedTextOf(*groups[rest], PIT_WSG_NAME) + " (bearer type " +
                                std::to_string(groups[rest]->GetBearerType()) + ") was not written, the phone has " +
                                std::to_string(k) + " group(s)");
      break;
    }
    bool ok = groups[k]->WriteToQclGroup(ctx, static_cast<BYTE>(k), Required(object));
    ctx.ReportProgress(PIT_WAP_SETTING_GROUP, 1);
    groups[k]->SetStatus(ITEM_WRITTEN);
    for (CWAPBearer* bearer : bearersOf[k]) {
      bool failed = false;
      bearer->WriteBearerToPhone(ctx, failed);
      bearer->SetStatus(ITEM_WRITTEN);
      ok = ok && !failed;
    }
    if (!ok) continue;
    worked.insert(k);
    if (first < 0) first = k;
  }
  // Numbers are 8-bit: a group past the last number has no place on a phone.
  if (static_cast<int>(groups.size()) > kGroupNumbers) ctx.ReportFailure(E_INVALIDARG, PIT_WAP_SETTING_GROUP);
  // The backup's own active group when it was written whole, else the first that was; with
  // none written whole the phone keeps the one it has.
  const auto* active = static_cast<const CPropertyPhoneItem*>(FindChild(PIT_WAP_ACTIVE_GROUP));
  const int wanted = active ? active->GetLong() : -1;
  const int target = worked.count(wanted) ? wanted : first;
  if (target >= 0) {
    if (const HRESULT hr = wap->SetActiveGroup(static_cast<BYTE>(target)); FAILED(hr))
      ctx.ReportFailure(hr, PIT_WAP_SETTING_GROUP);
  }
  ctx.ReportProgress(PIT_WAP_ACTIVE_GROUP, 1);
  SetStatus(ITEM_WRITTEN);
}

// Nothing is deleted: the groups stay on the phone and are overwritten with empty texts, zeros and
// reset bearers.
void CWAPSettings::EraseFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  const ComPtr<IQclWapService> wap = Guarded(ctx, PIT_WAP_SETTINGS, ComPtr<IQclWapService>(), [&] { return WapService(ctx); });
  if (!wap) return;
  ctx.ReportProgress(PIT_WAP_SETTINGS, 0);
  int first = -1;
  Guarded(ctx, PIT_WAP_SETTING_GROUP, [&] {
    for (int k = 0; k < kGroupNumbers; ++k) {
      ComPtr<IQclWapSettingGroup> object;
      if (FAILED(wap->GetSettingGroup(static_cast<BYTE>(k), &object))) {
        EndOfWalk(ctx, *wap, QCL_ERROR_WAP_NO_SUCH_GROUP, PIT_WAP_SETTING_GROUP);
        break;
      }
      IQclWapSettingGroup& group = Required(object);
      // The same group object is stored once for each bearer type, and the bearers of that type
      // are reset after their store.
      for (LONG t = 0; t < QCL_WAP_BEARER_TYPES; ++t) {
        const std::pair<int, HRESULT> puts[] = {{PIT_WSG_NAME, group.SetName(BSTR(u""))},
                                                {PIT_WSG_HOMEPAGE, group.SetHomepage(BSTR(u""))},
                                                {PIT_WSG_SESSION_SECURITY, group.SetSessionSecurity(0)},
                                                {PIT_WSG_SESSION_TYPE, group.SetSessionType(0)},
                                                {PIT_WSG_BEARER_TYPE, group.SetBearerType(t)}};
        for (const auto& [pit, hr] : puts)
          if (FAILED(hr)) ctx.ReportFailure(hr, pit);
        // If the store fails, the bearers of this type are left as they are and the next type is
        // tried.
        if (const HRESULT hr = wap->StoreSettingGroup(static_cast<BYTE>(k), t, &group); FAILED(hr)) {
          ctx.ReportFailure(hr, PIT_WAP_SETTING_GROUP);
          continue;
        }
        for (LONG s = 0; s < QCL_WAP_SESSION_TYPES; ++s) ResetBearer(ctx, s, t, k, first);
      }
    }
    ctx.ReportProgress(PIT_WAP_SETTING_GROUP, 1);
    // With no bearer reset the phone keeps its active group.
    if (first >= 0) {
      if (const HRESULT hr = wap->SetActiveGroup(static_cast<BYTE>(first)); FAILED(hr))
        ctx.ReportFailure(hr, PIT_WAP_SETTING_GROUP);
    }
    ctx.ReportProgress(PIT_WAP_ACTIVE_GROUP, 1);
  });
}

// `first` carries the lowest group with a bearer that was reset and stored; the groups come in
// rising order, so the first hit is kept. A type without a table returns before the store and does
// not count.
void CWAPSettings::ResetBearer(CTaskContext& ctx, LONG session, LONG type, int group, int& first) {
  const ComPtr<IQclWapService> wap = WapService(ctx);
  ComPtr<IQclWapBearer> bearer;
  if (FAILED(wap->GetBearer(session, type, &bearer))) {
    EndOfWalk(ctx, *wap, QCL_ERROR_WAP_NO_SUCH_BEARER, PIT_WAP_BEARER);
    return;
  }
  if (!ResetQclBearer(ctx, type, Required(bearer))) return;
  if (const HRESULT hr = wap->StoreBearer(bearer.Get()); FAILED(hr)) {
    ctx.ReportFailure(hr, PIT_WAP_BEARER);
    return;
  }
  if (first < 0) first = group;
}
