/*
 * Reads, writes and resets a phone's profiles, kept as child records beside one flashlight record.
 * Each phone operation first asks IsChosen and then the model: legacy models are walked through an
 * enumeration that starts at index 0, the others through the profile service from index 1. The
 * Count methods add steps to the progress total, and the matching operations report steps against
 * it. The model-specific work on the profiles runs inside Guarded, while the flashlight is handled
 * after it on current models only.
 */
#include "items/settings/Profiles.h"

#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "items/settings/FlashlightSettings.h"
#include "items/settings/Profile.h"
#include "qcl/QclPhone.h"
#include "qcl/QclProfile.h"

namespace {
// The static_casts in WriteToPhone and WriteEach rely on these rows: a child with one of these
// PITs must be of the class named here.
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_PROFILE, "PIT_PROFILE", CProfile, 0, kUnlimited),
    OBJECT_ROW(PIT_FLASHLIGHT, "PIT_FLASHLIGHT", CFlashlightSettings, 0, kUnlimited),
    kEndOfMap,
};

using tsl::com::ComPtr;

// The profile service answers for indexes 1 to 9; an erase resets the first five.
constexpr LONG kServiceProfiles = 9;
// ResetProfile takes indexes 1 to 5 only, so this limit cannot be raised on its own.
constexpr LONG kResetProfiles = 5;
// The legacy enumeration ends with QCL_ERROR_NO_SUCH_PROFILE; a phone that fails otherwise at
// every index is given up after this many failures in a row, and no phone has more indexes.
constexpr int kLegacyFailuresInRow = 8;
constexpr LONG kLastLegacyIndex = 255;

// The phone service's legacy profile interface, reached through its legacy phone interface.
struct LegacyInterfaces {
  // Kept beside the profile interface because ReadLegacyProfiles asks it for the adapter error
  // after a failed enumeration.
  ComPtr<IQclLegacyPhone> phone;
  ComPtr<IQclLegacyProfile> profiles;
};
// The order matters: the profile interface is queried from the phone interface, which must be
// there first.
LegacyInterfaces LegacyInterfacesOf(CTaskContext& ctx) {
  LegacyInterfaces legacy;
  legacy.phone = QueryQclInterface<IQclLegacyPhone>(TaskService<IQclPhoneService>(ctx).Get());
  legacy.profiles = QueryQclInterface<IQclLegacyProfile>(legacy.phone.Get());
  return legacy;
}

// The profile's name, or an empty one once a failure is reported.
BSTR NameOf(CTaskContext& ctx, IQclProfile& profile) {
  BSTR name;
  if (const HRESULT hr = profile.GetName(&name); FAILED(hr)) {
    ctx.ReportFailure(hr, PIT_PROFILE);
    return BSTR(u"");
  }
  return name;
}

// Hands each named profile the profile service has at indexes 1 to last to `use`; the first one
// found opens the progress of the profiles. Answers whether any profile was found.
template <class Use>
bool ForEachServiceProfile(CTaskContext& ctx, LONG last, Use use) {
  const ComPtr<IQclProfileService> service = TaskService<IQclProfileService>(ctx);
  bool found = false;
  for (LONG index = 1; index <= last; ++index) {
    // The phone has no profile at every index: a refusal is no failure.
    ComPtr<IQclProfile> profile;
    // A call that succeeds without giving an object is skipped too, as the profile is dereferenced
    // below.
    if (FAILED(service->ReadProfile(index, &profile)) || !profile) continue;
    if (!found) ctx.ReportProgress(PIT_PROFILES, 0);
    found = true;
    const BSTR name = NameOf(ctx, *profile);
    // A profile without a name is not handed on, yet it has already counted as found.
    if (!name.Empty()) use(*profile, name, index);
  }
  return found;
}

}  // namespace

IMPLEMENT_PHONE_ITEM(CProfiles, CObjectPhoneItem, kRows)

void CProfiles::LoadFromCsv(CCsvFile& file) {
  static constexpr CsvRecordKind kKinds[] = {{PIT_PROFILE}, {PIT_FLASHLIGHT, true}};
  LoadCollection(file, false, kKinds);
}

// One step for the whole reset, not one per profile, because ResetServiceProfiles reports a single
// step after its walk. Legacy models add nothing, as EraseFromPhone passes them by.
void CProfiles::CountEraseWork(CTaskContext& ctx) {
  if (IsChosen(ctx) && !ctx.IsLegacyModel()) ctx.AddToProgressTotal(1);
}

void CProfiles::CountReadWork(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  if (ctx.IsLegacyModel()) {
    CountLegacyReadWork(ctx);
  } else {
    CountServiceReadWork(ctx);
    ctx.AddToProgressTotal(1);  // the flashlight
  }
}

// One step however many profiles there are: FinishRead reports it once, after the walk.
void CProfiles::CountLegacyReadWork(CTaskContext& ctx) {
  if (ctx.IsSupported(PIT_PROFILES)) ctx.AddToProgressTotal(1);
}

void CProfiles::CountServiceReadWork(CTaskContext& ctx) {
  if (ctx.IsSupported(PIT_PROFILES)) ctx.AddToProgressTotal(1);
}

// The child count takes in the flashlight as well as the profiles: five profiles and a flashlight
// give 6 + 1 = 7.
void CProfiles::CountWriteWork(CTaskContext& ctx) {
  if (IsChosen(ctx)) ctx.AddToProgressTotal(static_cast<int>(GetChildCount()) + 1);
}

void CProfiles::ReadFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  if (ctx.IsLegacyModel()) {
    ReadLegacyProfiles(ctx);
    return;
  }
  ReadServiceProfiles(ctx);
  // The flashlight is read whether or not a profile was found; without a child to fill, it is
  // skipped.
  if (auto* flashlight = AddChildAs<CFlashlightSettings>(PIT_FLASHLIGHT)) flashlight->ReadFromPhone(ctx);
}

// Called only when at least one profile was found. Otherwise the status and the memory mark stay
// as they were, and no progress was opened that would need closing.
void CProfiles::FinishRead(CTaskContext& ctx) {
  ctx.MarkInMemory(PIT_PROFILES);
  SetStatus(ITEM_READ);
  ctx.ReportProgress(PIT_PROFILES, 1);
}

void CProfiles::ReadLegacyProfiles(CTaskContext& ctx) {
  Guarded(ctx, PIT_PROFILES, [&] {
    const LegacyInterfaces legacy = LegacyInterfacesOf(ctx);
    bool found = false;
    int failuresInRow = 0;
    // Failures at indexes 0 to 7 end the walk before index 8 is asked for.
    for (LONG index = 0; index <= kLastLegacyIndex && failuresInRow < kLegacyFailuresInRow; ++index) {
      LONG length = 0;
      BSTR name;
      if (FAILED(legacy.profiles->EnumProfile(index, &length, &name))) {
        const LONG error = AdapterErrorOf(*legacy.phone);
        // The end of the list also arrives as a failed call, so it is sorted out before anything
        // is reported.
        if (error == QCL_ERROR_NO_SUCH_PROFILE) break;
        ctx.ReportAdapterError(error, PIT_PROFILES);
        ++failuresInRow;
        continue;
      }
      // Only an unbroken run counts: seven failures, one success and seven more failures do not
      // end the walk.
      failuresInRow = 0;
      if (!found) ctx.ReportProgress(PIT_PROFILES, 0);
      found = true;
      // The name is taken only when the phone gives a length of at least 1. Unlike the service
      // walk, this one also keeps a profile without a name.
      if (auto* profile = AddChildAs<CProfile>(PIT_PROFILE))
        profile->ReadLegacyProfile(ctx, *legacy.profiles, length >= 1 ? name : BSTR(u""), index);
    }
    if (found) FinishRead(ctx);
  });
}

void CProfiles::ReadServiceProfiles(CTaskContext& ctx) {
  Guarded(ctx, PIT_PROFILES, [&] {
    const bool found = ForEachServiceProfile(ctx, kServiceProfiles, [&](IQclProfile& profile, const BSTR& name, LONG index) {
      if (auto* record = AddChildAs<CProfile>(PIT_PROFILE)) record->ReadServiceProfile(ctx, profile, name, index);
    });
    if (found) FinishRead(ctx);
  });
}

void CProfiles::EraseFromPhone(CTaskContext& ctx) {
  if (IsChosen(ctx) && !ctx.IsLegacyModel()) ResetServiceProfiles(ctx);
}

void CProfiles::ResetServiceProfiles(CTaskContext& ctx) {
  Guarded(ctx, PIT_PROFILES, [&] {
    const ComPtr<IQclProfileService> service = TaskService<IQclProfileService>(ctx);
    const bool found = ForEachServiceProfile(ctx, kResetProfiles, [&](IQclProfile& profile, const BSTR&, LONG index) {
      ResetProfile(ctx, profile, index);
      // ResetProfile works on the profile object, so it comes first and the object then goes back
      // through the service. A failed write is reported and the walk goes on with the next index.
      if (const HRESULT hr = service->WriteProfile(&profile); FAILED(hr)) ctx.ReportFailure(hr, PIT_PROFILE);
    });
    // The erase changed the phone, not the memory: nothing is marked as read.
    if (found) ctx.ReportProgress(PIT_PROFILES, 1);
  });
}

void CProfiles::WriteToPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  if (ctx.IsLegacyModel()) {
    WriteLegacyProfiles(ctx);
    return;
  }
  WriteServiceProfiles(ctx);
  // Nothing is created here: without a flashlight record in memory, the phone's flashlight
  // settings are not written.
  if (auto* flashlight = static_cast<CFlashlightSettings*>(FindChild(PIT_FLASHLIGHT))) flashlight->WriteToPhone(ctx);
}

void CProfiles::WriteLegacyProfiles(CTaskContext& ctx) {
  Guarded(ctx, PIT_PROFILES, [&] {
    // Fetched once for all profiles; the callback below borrows the interface, so this object must
    // outlive the walk.
    const LegacyInterfaces legacy = LegacyInterfacesOf(ctx);
    WriteEach(ctx, [&](CProfile& profile) { profile.WriteLegacyProfile(ctx, *legacy.profiles); });
  });
  SetStatus(ITEM_WRITTEN);
}

void CProfiles::WriteServiceProfiles(CTaskContext& ctx) {
  Guarded(ctx, PIT_PROFILES, [&] {
    const ComPtr<IQclProfileService> service = TaskService<IQclProfileService>(ctx);
    WriteEach(ctx, [&](CProfile& profile) { profile.WriteServiceProfile(ctx, *service); });
  });
  SetStatus(ITEM_WRITTEN);
}

template <class Write>
void CProfiles::WriteEach(CTaskContext& ctx, Write write) {
  if (FindChild(PIT_PROFILE)) ctx.ReportProgress(PIT_PROFILE, 0);
  for (std::size_t i = 0; i < GetChildCount(); ++i) {
    // The flashlight shares the child list, and passing it over keeps the cast below valid.
    if (GetChild(i)->GetPit() != PIT_PROFILE) continue;
    write(static_cast<CProfile&>(*GetChild(i)));
    // Reported once for each profile after its write returns, whatever the outcome: three profiles
    // and a flashlight give three steps here.
    ctx.ReportProgress(PIT_PROFILE, 1);
  }
}
