#include "items/advanced/GprsSettingGroups.h"

#include <string>

#include "items/ChildIterator.h"
#include "items/Pits.h"
#include "items/advanced/GprsSettingGroup.h"
#include "items/QclCalls.h"
#include "items/RecordFailure.h"
#include "items/advanced/EndOfWalk.h"
#include "qcl/QclGprs.h"
#include "taskapi/HRException.h"
#include "taskapi/PhoneWait.h"

namespace {
// Both rows use the same class, so only the PIT tells the active group from a numbered one.
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_GPRS_ACTIVE_SETTING_GROUP, "gprs_active_setting_group", CGprsSettingGroup, 0, kUnlimited),
    OBJECT_ROW(PIT_GPRS_SETTING_GROUP, "gprs_setting_group", CGprsSettingGroup, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CGprsSettingGroups, CObjectPhoneItem, kRows)

void CGprsSettingGroups::LoadFromCsv(CCsvFile& file) {
  LoadCollection(file, true);
}

namespace {

using tsl::com::ComPtr;

// The phone is asked for the first ten groups only.
constexpr LONG kGroupsRead = 10;
// A stored group needs this long before the phone takes the next call.
constexpr DWORD kStoreSettleMs = 2000;

ComPtr<IQclGprsService> GprsService(CTaskContext& ctx) { return TaskService<IQclGprsService>(ctx); }

}  // namespace

void CGprsSettingGroups::CountReadWork(CTaskContext& ctx) {
  // One unit for the active group and one for all numbered groups together, however many there
  // are.
  if (IsChosen(ctx)) ctx.AddToProgressTotal(2);
}

void CGprsSettingGroups::CountEraseWork(CTaskContext& ctx) {
  if (IsChosen(ctx)) ctx.AddToProgressTotal(2);
}

void CGprsSettingGroups::CountWriteWork(CTaskContext& ctx) { CountEraseThenChildren(ctx); }

void CGprsSettingGroups::ReadFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  const ComPtr<IQclGprsService> gprs =
      Guarded(ctx, PIT_GPRS_SETTING_GROUPS, ComPtr<IQclGprsService>(), [&] { return GprsService(ctx); });
  if (!gprs) return;
  Guarded(ctx, PIT_GPRS_SETTING_GROUP, [&] {
    bool announced = false;
    auto read = [&](int pit, IQclGprsGroup& object) {
      if (!announced) ctx.ReportProgress(PIT_GPRS_SETTING_GROUP, 0);
      announced = true;
      CGprsSettingGroup* group = AddChildAs<CGprsSettingGroup>(pit);
      // Leaves the whole walk, so the item does not get its read status.
      if (!group) throw CHRException(E_POINTER);
      group->ReadFromQclGprsGroup(ctx, object);
    };
    ComPtr<IQclGprsGroup> active;
    // An active group that cannot be had is reported, yet the numbered groups are still read.
    if (const HRESULT hr = gprs->GetActiveGroup(&active); FAILED(hr))
      ctx.ReportFailure(hr, PIT_GPRS_SETTING_GROUPS);
    else
      read(PIT_GPRS_ACTIVE_SETTING_GROUP, Required(active));
    ctx.ReportProgress(PIT_GPRS_ACTIVE_SETTING_GROUP, 1);
    // Indexes 0 to 9 are tried. On a phone with four groups the get for index 4 fails and the walk
    // ends with four children.
    for (LONG i = 0; i < kGroupsRead; ++i) {
      ComPtr<IQclGprsGroup> object;
      if (FAILED(gprs->GetGroup(i, &object))) {
        // The answer is not needed: the loop ends either way, and the call only decides whether
        // the failure is reported.
        EndOfWalk(ctx, *gprs, QCL_ERROR_GPRS_NO_SUCH_GROUP, PIT_GPRS_SETTING_GROUP);
        break;
      }
      read(PIT_GPRS_SETTING_GROUP, Required(object));
    }
    ctx.ReportProgress(PIT_GPRS_SETTING_GROUP, 1);
    SetStatus(ITEM_READ);
  });
}

void CGprsSettingGroups::EraseFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  const ComPtr<IQclGprsService> gprs =
      Guarded(ctx, PIT_GPRS_SETTING_GROUPS, ComPtr<IQclGprsService>(), [&] { return GprsService(ctx); });
  if (!gprs) return;
  Guarded(ctx, PIT_GPRS_SETTING_GROUP, [&] {
    ComPtr<IQclGprsGroup> active;
    if (const HRESULT hr = gprs->GetActiveGroup(&active); FAILED(hr)) {
      ctx.ReportFailure(hr, PIT_GPRS_SETTING_GROUPS);
    } else {
      ctx.ReportProgress(PIT_GPRS_SETTING_GROUP, 0);
      ResetGprsGroup(ctx, Required(active));
      // ResetGprsGroup changed only the fetched object, so it has to be handed back to the phone.
      if (const HRESULT set = gprs->SetActiveGroup(active.Get()); FAILED(set)) ctx.ReportFailure(set, PIT_GPRS_SETTING_GROUPS);
    }
    ctx.ReportProgress(PIT_GPRS_ACTIVE_SETTING_GROUP, 1);
    bool announced = false;
    for (LONG i = 0; i < kGroupsRead; ++i) {
      ComPtr<IQclGprsGroup> object;
      if (FAILED(gprs->GetGroup(i, &object))) {
        EndOfWalk(ctx, *gprs, QCL_ERROR_GPRS_NO_SUCH_GROUP, PIT_GPRS_SETTING_GROUP);
        break;
      }
      if (!announced) ctx.ReportProgress(PIT_GPRS_SETTING_GROUP, 0);
      announced = true;
      ResetGprsGroup(ctx, Required(object));
      if (const HRESULT hr = gprs->StoreGroup(i, object.Get()); FAILED(hr)) ctx.ReportFailure(hr, PIT_GPRS_SETTING_GROUP);
      // Follows a failed store too. Ten groups ask for 10 times 2000 ms, so an erase can wait 20
      // seconds in all.
      WaitForPhone(ctx, kStoreSettleMs);
    }
    ctx.ReportProgress(PIT_GPRS_SETTING_GROUP, 1);
  });
}

void CGprsSettingGroups::WriteToPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  EraseFromPhone(ctx);
  const ComPtr<IQclGprsService> gprs = GprsService(ctx);
  bool announced = false;
  auto announce = [&] {
    if (!announced) ctx.ReportProgress(PIT_GPRS_SETTING_GROUPS, 0);
    announced = true;
  };
  CChildIterator actives(*this, PIT_GPRS_ACTIVE_SETTING_GROUP);
  while (auto* group = static_cast<CGprsSettingGroup*>(actives.Next())) {
    announce();
    ComPtr<IQclGprsGroup> object;
    HRESULT hr = gprs->GetActiveGroup(&object);
    if (SUCCEEDED(hr)) {
      group->WriteToQclGprsGroup(ctx, Required(object));
      hr = gprs->SetActiveGroup(object.Get());
    }
    if (FAILED(hr)) {
      ctx.ReportFailure(hr, PIT_GPRS_ACTIVE_SETTING_GROUP);
      continue;
    }
    group->SetStatus(ITEM_WRITTEN);
    ctx.ReportProgress(PIT_GPRS_ACTIVE_SETTING_GROUP, 1);
  }
  CChildIterator groups(*this, PIT_GPRS_SETTING_GROUP);
  LONG index = 0;
  while (auto* group = static_cast<CGprsSettingGroup*>(groups.Next())) {
    announce();
    ComPtr<IQclGprsGroup> object;
    // A phone with fewer groups than the backup: the rest cannot be written, and that is said.
    if (const HRESULT hr = gprs->GetGroup(index, &object); FAILED(hr)) {
      for (LONG rest = index; group; group = static_cast<CGprsSettingGroup*>(groups.Next()), ++rest)
        ReportRecordFailure(ctx, hr, PIT_GPRS_SETTING_GROUP,
                            "GPRS setting group " + std::to_string(rest) + " " + QuotedTextOf(*group, PIT_GPRS_SG_SET_NAME) +
                                " was not written, the phone has " + std::to_string(index) + " group(s)");
      break;
    }
    group->WriteToQclGprsGroup(ctx, Required(object));
    if (const HRESULT hr = gprs->StoreGroup(index, object.Get()); FAILED(hr)) {
      ctx.ReportFailure(hr, PIT_GPRS_SETTING_GROUP);
    } else {
      group->SetStatus(ITEM_WRITTEN);
      ctx.ReportProgress(PIT_GPRS_SETTING_GROUP, 1);
    }
    ++index;
    WaitForPhone(ctx, kStoreSettleMs);
  }
  SetStatus(ITEM_WRITTEN);
}
