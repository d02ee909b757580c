#include "items/settings/Profile.h"

#include <array>
#include <optional>

#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "items/ToneList.h"
#include "qcl/QclProfile.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_PROFILE_ID, "profile_id", VT_I4, 0, 1),
    VALUE_ROW(PIT_PROFILE_NAME, "profile_name", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_PROFILE_RINGING_TONE, "profile_ringing_tone", VT_I4, 0, 1),
    VALUE_ROW(PIT_PROFILE_RINGING_VOLUME, "profile_ringing_volume", VT_I4, 0, 1),
    VALUE_ROW(PIT_PROFILE_MESSAGE_ALERT_TONE, "profile_ringing_tone", VT_I4, 0, 1),
    VALUE_ROW(PIT_PROFILE_CALLERGROUP_MASK, "profile_callergroup_mask", VT_I4, 0, 1),
    VALUE_ROW(PIT_PROFILE_RINGING_OPTION, "profile_ringing_option", VT_I4, 0, 1),
    VALUE_ROW(PIT_PROFILE_VIBRA, "profile_vibra", VT_BOOL, 0, 1),
    VALUE_ROW(PIT_PROFILE_KEYTONE_VOLUME, "profile_keytone_volume", VT_I4, 0, 1),
    VALUE_ROW(PIT_PROFILE_WARNING_TONES, "profile_warning_tones", VT_BOOL, 0, 1),
    VALUE_ROW(PIT_PROFILE_PHONETYPE, "profile_phonetype", VT_BSTR, 0, 1),
    kEndOfMap,
};

using tsl::com::ComPtr;

// The engine's "Phone item could not be converted to Engine item.": a profile in memory
// without the index or product code that say where it goes.
constexpr HRESULT kNoEngineItem = static_cast<HRESULT>(0x80040072u);
constexpr SHORT kAllGroups = 255;

BSTR PhoneType(CTaskContext& ctx) {
  CString type;
  return BSTR(Utf8ToUtf16(ctx.GetPhoneType(type).GetString()));
}

const CPropertyPhoneItem* ValueOf(const CObjectPhoneItem& item, int pit) {
  return static_cast<const CPropertyPhoneItem*>(item.FindChild(pit));
}

// ---- the legacy ringing option codes ----

// What the memory keeps of a legacy code: an option of the engine's, the vibrating alert, and
// whether the profile's caller-group mask is the phone's.
enum class MaskUse {
  kNone,    // the mask is not read: every group rings
  kGroups,  // only the mask's groups ring
  kByMask,  // a mask above 0: only its groups ring (option 0); otherwise option 1
};
struct LegacyCode {
  SHORT option;
  bool vibra;
  MaskUse mask;
};
constexpr LONG kLegacyCodes = 9;
using CodeTable = std::array<LegacyCode, kLegacyCodes>;
constexpr CodeTable kEarlyCodes = {{{0, true, MaskUse::kNone},
                                    {0, false, MaskUse::kNone},
                                    {3, false, MaskUse::kNone},
                                    {5, true, MaskUse::kNone},
                                    {5, false, MaskUse::kNone},
                                    {2, false, MaskUse::kNone},
                                    {1, false, MaskUse::kNone},
                                    {0, false, MaskUse::kGroups},
                                    {0, false, MaskUse::kNone}}};
constexpr CodeTable kLateCodes = {{{0, false, MaskUse::kNone},
                                   {0, false, MaskUse::kNone},
                                   {0, false, MaskUse::kNone},
                                   {0, false, MaskUse::kNone},
                                   {2, false, MaskUse::kNone},
                                   {3, false, MaskUse::kNone},
                                   {0, false, MaskUse::kNone},
                                   {5, false, MaskUse::kNone},
                                   {0, false, MaskUse::kByMask}}};
constexpr LegacyCode kOtherCode{0, false, MaskUse::kNone};

const CodeTable& CodesOf(CTaskContext& ctx) {
  return ctx.HasTrait(kModelLateRingingOptions) ? kLateCodes : kEarlyCodes;
}

const LegacyCode& CodeOf(const CodeTable& table, SHORT code) {
  return code >= 0 && code < kLegacyCodes ? table[static_cast<std::size_t>(code)] : kOtherCode;
}

// A code as read: phoneMask is the phone's mask for a kByMask code (none when it could not be read).
struct ReadOption {
  SHORT option;
  bool vibra;
  bool groupsFromPhone;
};
ReadOption Decode(const LegacyCode& code, std::optional<SHORT> phoneMask) {
  switch (code.mask) {
    case MaskUse::kGroups: return {code.option, code.vibra, true};
    case MaskUse::kByMask:
      if (phoneMask && *phoneMask > 0) return {0, false, true};
      return {1, false, false};
    default: return {code.option, code.vibra, false};
  }
}

// The legacy code (and, where the code depends on it, the mask) that reads back as the memory's
// option, vibra and mask: the smallest such code, so that a phone keeps what it had. Without a
// code that reads as the option the option goes as it is.
struct WrittenOption {
  SHORT code;
  std::optional<SHORT> mask;  // set when the code needs this mask on the phone
};
WrittenOption Encode(const CodeTable& table, SHORT option, std::optional<bool> vibra, std::optional<SHORT> mask) {
  for (const bool strict : {true, false}) {
    for (SHORT c = 0; c < kLegacyCodes; ++c) {
      const LegacyCode& code = table[static_cast<std::size_t>(c)];
      // The mask the phone would need: the memory's where the code reads it, else none.
      for (const std::optional<SHORT> phoneMask : {mask, std::optional<SHORT>(SHORT{0})}) {
        if (code.mask != MaskUse::kByMask && phoneMask != mask) continue;
        const ReadOption read = Decode(code, phoneMask);
        const SHORT storedMask = read.groupsFromPhone && phoneMask ? *phoneMask : kAllGroups;
        if (read.option != option) continue;
        if (strict && ((vibra && read.vibra != *vibra) || (mask && storedMask != *mask))) continue;
        if (code.mask == MaskUse::kNone) return {c, std::nullopt};
        // Option 1 of a kByMask code needs a phone mask that lets no group ring.
        if (!read.groupsFromPhone) return {c, SHORT{0}};
        return {c, phoneMask};
      }
    }
  }
  return {option, std::nullopt};
}

// ---- the factory settings of profiles 1 to 5 ----

struct Defaults {
  SHORT ringingOption, messageAlertTone, ringingVolume, keyToneVolume;
  bool on;  // vibra and warning tones
};
constexpr std::array<Defaults, 5> kDefaults = {{
    {0, 1, 3, 2, true},
    {5, 0, 0, 0, false},
    {3, 3, 0, 0, false},
    {0, 2, 4, 3, true},
    {5, 4, 4, 3, true},
}};
// Asks CheckRingingTone for the phone's first tone.
constexpr LONG kFirstTone = -666;

VARIANT_BOOL Flag(bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; }

}  // namespace

IMPLEMENT_PHONE_ITEM(CProfile, CObjectPhoneItem, kRows)

void CProfile::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

template <class Value>
void CProfile::Store(CTaskContext& ctx, int pit, const Value& value) {
  if (auto* child = AddChildAs<CPropertyPhoneItem>(pit)) {
    SetRead(*child, value);
    ctx.MarkInMemory(pit);
  }
}

void CProfile::ReadLegacyProfile(CTaskContext& ctx, IQclLegacyProfile& profiles, const BSTR& name, LONG index) {
  Store(ctx, PIT_PROFILE_ID, LONG{index + 1});
  Store(ctx, PIT_PROFILE_NAME, name);
  Store(ctx, PIT_PROFILE_PHONETYPE, PhoneType(ctx));
  // A failed get is reported for its setting, which then stays out of memory.
  const auto get = [&](int pit, HRESULT (IQclLegacyProfile::*getter)(LONG, SHORT*)) -> std::optional<SHORT> {
    if (!ctx.IsChosen(pit)) return std::nullopt;
    SHORT value = 0;
    if (SUCCEEDED((profiles.*getter)(index, &value))) return value;
    ReportAdapterErrorOf(ctx, profiles, pit);
    return std::nullopt;
  };
  bool groupsFromPhone = false;
  if (const std::optional<SHORT> code = get(PIT_PROFILE_RINGING_OPTION, &IQclLegacyProfile::GetRingingOption)) {
    const LegacyCode& legacy = CodeOf(CodesOf(ctx), *code);
    std::optional<SHORT> phoneMask;
    if (legacy.mask == MaskUse::kByMask) {
      SHORT mask = 0;
      if (SUCCEEDED(profiles.GetCallerGroupMask(index, &mask)))
        phoneMask = mask;
      else
        ReportAdapterErrorOf(ctx, profiles, PIT_PROFILE_CALLERGROUP_MASK);
    }
    const ReadOption read = Decode(legacy, phoneMask);
    groupsFromPhone = read.groupsFromPhone;
    Store(ctx, PIT_PROFILE_RINGING_OPTION, LONG{read.option});
    Store(ctx, PIT_PROFILE_VIBRA, Flag(read.vibra));
  }
  if (const auto tone = get(PIT_PROFILE_MESSAGE_ALERT_TONE, &IQclLegacyProfile::GetMessageAlertTone))
    Store(ctx, PIT_PROFILE_MESSAGE_ALERT_TONE, LONG{*tone});
  if (!groupsFromPhone) {
    if (ctx.IsChosen(PIT_PROFILE_CALLERGROUP_MASK)) Store(ctx, PIT_PROFILE_CALLERGROUP_MASK, LONG{kAllGroups});
  } else if (const auto mask = get(PIT_PROFILE_CALLERGROUP_MASK, &IQclLegacyProfile::GetCallerGroupMask)) {
    Store(ctx, PIT_PROFILE_CALLERGROUP_MASK, LONG{*mask});
  }
  if (const auto tone = get(PIT_PROFILE_RINGING_TONE, &IQclLegacyProfile::GetRingingTone))
    Store(ctx, PIT_PROFILE_RINGING_TONE, LONG{*tone});
  // The phone counts its volumes from 1, the memory from 0.
  if (const auto volume = get(PIT_PROFILE_RINGING_VOLUME, &IQclLegacyProfile::GetRingingVolume))
    Store(ctx, PIT_PROFILE_RINGING_VOLUME, LONG{*volume - 1});
  if (const auto on = get(PIT_PROFILE_WARNING_TONES, &IQclLegacyProfile::GetWarningTones))
    Store(ctx, PIT_PROFILE_WARNING_TONES, *on);
  if (const auto volume = get(PIT_PROFILE_KEYTONE_VOLUME, &IQclLegacyProfile::GetKeyToneVolume))
    Store(ctx, PIT_PROFILE_KEYTONE_VOLUME, LONG{*volume});
  SetStatus(ITEM_READ);
}

void CProfile::ReadServiceProfile(CTaskContext& ctx, IQclProfile& profile, const BSTR& name, LONG index) {
  Store(ctx, PIT_PROFILE_ID, LONG{index});
  Store(ctx, PIT_PROFILE_NAME, name);
  Store(ctx, PIT_PROFILE_PHONETYPE, PhoneType(ctx));
  const auto read = [&](int pit, auto getter) {
    if (!ctx.IsChosen(pit)) return;
    SHORT value = 0;
    if (const HRESULT hr = (profile.*getter)(&value); FAILED(hr))
      ctx.ReportFailure(hr, pit);
    else if (pit == PIT_PROFILE_VIBRA || pit == PIT_PROFILE_WARNING_TONES)
      Store(ctx, pit, value);
    else
      Store(ctx, pit, LONG{value});
  };
  read(PIT_PROFILE_RINGING_OPTION, &IQclProfile::GetRingingOption);
  read(PIT_PROFILE_MESSAGE_ALERT_TONE, &IQclProfile::GetMessageAlertTone);
  if (ctx.IsChosen(PIT_PROFILE_CALLERGROUP_MASK)) {
    ComPtr<IQclCallerGroupMask> mask;
    SHORT value = 0;
    HRESULT hr = profile.GetCallerGroupMask(&mask);
    if (SUCCEEDED(hr)) hr = mask ? mask->GetMask(&value) : E_POINTER;
    if (FAILED(hr))
      ctx.ReportFailure(hr, PIT_PROFILE_CALLERGROUP_MASK);
    else
      Store(ctx, PIT_PROFILE_CALLERGROUP_MASK, LONG{value});
  }
  read(PIT_PROFILE_RINGING_TONE, &IQclProfile::GetRingingTone);
  read(PIT_PROFILE_RINGING_VOLUME, &IQclProfile::GetRingingVolume);
  read(PIT_PROFILE_VIBRA, &IQclProfile::GetVibra);
  read(PIT_PROFILE_KEYTONE_VOLUME, &IQclProfile::GetKeyToneVolume);
  read(PIT_PROFILE_WARNING_TONES, &IQclProfile::GetWarningTones);
  SetStatus(ITEM_READ);
}

bool CProfile::HasPlace(CTaskContext& ctx, LONG& index, BSTR& productCode) const {
  const CPropertyPhoneItem* id = ValueOf(*this, PIT_PROFILE_ID);
  const CPropertyPhoneItem* type = ValueOf(*this, PIT_PROFILE_PHONETYPE);
  if (!id || !type) {
    // Nothing says where on the phone it belongs: it is not written, and the client hears so.
    ctx.ReportFailure(kNoEngineItem, PIT_PROFILE);
    return false;
  }
  index = id->GetLong();
  productCode = type->GetString();
  return true;
}

void CProfile::WriteLegacyProfile(CTaskContext& ctx, IQclLegacyProfile& profiles) {
  LONG id = 0;
  BSTR productCode;
  if (!HasPlace(ctx, id, productCode) || productCode != PhoneType(ctx)) return;
  const LONG index = id - 1;
  const CodeTable& codes = CodesOf(ctx);
  // The reads' conversions are reversed: the option by the code that reads back as it, the
  // volume counted from 1 again.
  std::optional<SHORT> maskForOption;
  const auto set = [&](int pit, auto&& call) {
    auto* value = const_cast<CPropertyPhoneItem*>(ValueOf(*this, pit));
    if (!value || !ctx.IsChosen(pit)) return;
    Guarded(ctx, PIT_PROFILE, [&] {
      if (FAILED(call(*value)))
        ReportAdapterErrorOf(ctx, profiles, pit);
      else
        value->SetStatus(ITEM_WRITTEN);
    });
  };
  set(PIT_PROFILE_NAME, [&](const CPropertyPhoneItem& v) { return profiles.SetName(index, v.GetString()); });
  set(PIT_PROFILE_RINGING_OPTION, [&](const CPropertyPhoneItem& v) {
    const CPropertyPhoneItem* vibra = ValueOf(*this, PIT_PROFILE_VIBRA);
    const CPropertyPhoneItem* mask = ValueOf(*this, PIT_PROFILE_CALLERGROUP_MASK);
    const WrittenOption written =
        Encode(codes, static_cast<SHORT>(v.GetLong()), vibra ? std::optional<bool>(vibra->GetShort() != 0) : std::nullopt,
               mask ? std::optional<SHORT>(static_cast<SHORT>(mask->GetLong())) : std::nullopt);
    maskForOption = written.mask;
    return profiles.SetRingingOption(index, written.code);
  });
  set(PIT_PROFILE_MESSAGE_ALERT_TONE,
      [&](const CPropertyPhoneItem& v) { return profiles.SetMessageAlertTone(index, static_cast<SHORT>(v.GetLong())); });
  set(PIT_PROFILE_CALLERGROUP_MASK, [&](const CPropertyPhoneItem& v) {
    return profiles.SetCallerGroupMask(index, maskForOption.value_or(static_cast<SHORT>(v.GetLong())));
  });
  set(PIT_PROFILE_RINGING_TONE,
      [&](const CPropertyPhoneItem& v) { return profiles.SetRingingTone(index, static_cast<SHORT>(v.GetLong())); });
  set(PIT_PROFILE_RINGING_VOLUME, [&](const CPropertyPhoneItem& v) {
    return profiles.SetRingingVolume(index, static_cast<SHORT>(v.GetLong() + 1));
  });
  SetStatus(ITEM_WRITTEN);
}

void CProfile::WriteServiceProfile(CTaskContext& ctx, IQclProfileService& service) {
  LONG index = 0;
  BSTR productCode;
  if (!HasPlace(ctx, index, productCode)) return;
  // Tone numbers mean other tones on another model, and only profiles 1 to 5 are common to all.
  const bool sameType = productCode == PhoneType(ctx);
  if (!sameType && index > 5) return;
  ComPtr<IQclProfile> fetched;
  if (const HRESULT hr = service.ReadProfile(index, &fetched); FAILED(hr) || !fetched) {
    ctx.ReportFailure(FAILED(hr) ? hr : E_POINTER, PIT_PROFILE);
    return;
  }
  IQclProfile& profile = *fetched;
  for (std::size_t i = 0; i < GetChildCount(); ++i) {
    auto& value = static_cast<CPropertyPhoneItem&>(*GetChild(i));
    const int pit = value.GetPit();
    if (pit == PIT_PROFILE_ID || pit == PIT_PROFILE_PHONETYPE || !ctx.IsChosen(pit)) continue;
    if (!sameType && (pit == PIT_PROFILE_RINGING_TONE || pit == PIT_PROFILE_MESSAGE_ALERT_TONE)) continue;
    Guarded(ctx, PIT_PROFILE, [&] {
      const auto number = [&] { return static_cast<SHORT>(value.GetLong()); };
      const auto flag = [&] { return Flag(value.GetShort() != 0); };
      HRESULT hr = S_OK;
      switch (pit) {
        case PIT_PROFILE_NAME: hr = profile.PutName(value.GetString()); break;
        case PIT_PROFILE_RINGING_TONE:
          hr = profile.PutRingingTone(static_cast<SHORT>(CheckRingingTone(ctx, value.GetLong())));
          break;
        case PIT_PROFILE_RINGING_VOLUME: hr = profile.PutRingingVolume(number()); break;
        case PIT_PROFILE_MESSAGE_ALERT_TONE: hr = profile.PutMessageAlertTone(number()); break;
        case PIT_PROFILE_RINGING_OPTION: hr = profile.PutRingingOption(number()); break;
        case PIT_PROFILE_CALLERGROUP_MASK: {
          ComPtr<IQclCallerGroupMask> mask;
          if (const HRESULT maskHr = profile.GetCallerGroupMask(&mask); FAILED(maskHr) || !mask) {
            ctx.ReportFailure(FAILED(maskHr) ? maskHr : E_POINTER, PIT_PROFILE_CALLERGROUP_MASK);
            return;
          }
          hr = mask->PutMask(number());
          break;
        }
        case PIT_PROFILE_VIBRA: hr = profile.PutVibra(flag()); break;
        case PIT_PROFILE_KEYTONE_VOLUME: hr = profile.PutKeyToneVolume(number()); break;
        case PIT_PROFILE_WARNING_TONES: hr = profile.PutWarningTones(flag()); break;
        default: return;
      }
      if (FAILED(hr))
        ctx.ReportFailure(hr, PIT_PROFILE);
      else
        value.SetStatus(ITEM_WRITTEN);
    });
  }
  if (const HRESULT hr = service.WriteProfile(&profile); FAILED(hr))
    ctx.ReportFailure(hr, PIT_PROFILE);
  else
    SetStatus(ITEM_WRITTEN);
}

void ResetProfile(CTaskContext& ctx, IQclProfile& profile, LONG index) {
  if (index < 1 || index > static_cast<LONG>(kDefaults.size())) return;
  const Defaults& d = kDefaults[static_cast<std::size_t>(index - 1)];
  // A put the phone refuses leaves a setting of the old profile behind: the client hears of it.
  const auto put = [&](int pit, auto&& call) {
    if (!ctx.IsChosen(pit)) return;
    if (const HRESULT hr = call(); FAILED(hr)) ctx.ReportFailure(hr, PIT_PROFILE);
  };
  put(PIT_PROFILE_NAME, [&] { return profile.PutName(BSTR(u"")); });
  put(PIT_PROFILE_RINGING_OPTION, [&] { return profile.PutRingingOption(d.ringingOption); });
  put(PIT_PROFILE_MESSAGE_ALERT_TONE, [&] { return profile.PutMessageAlertTone(d.messageAlertTone); });
  put(PIT_PROFILE_RINGING_TONE, [&] {
    // Without a tone list there is no first tone to give: the phone keeps the tone it has.
    const LONG tone = CheckRingingTone(ctx, kFirstTone);
    return tone == kFirstTone ? S_OK : profile.PutRingingTone(static_cast<SHORT>(tone));
  });
  put(PIT_PROFILE_RINGING_VOLUME, [&] { return profile.PutRingingVolume(d.ringingVolume); });
  put(PIT_PROFILE_KEYTONE_VOLUME, [&] { return profile.PutKeyToneVolume(d.keyToneVolume); });
  put(PIT_PROFILE_VIBRA, [&] { return profile.PutVibra(Flag(d.on)); });
  put(PIT_PROFILE_WARNING_TONES, [&] { return profile.PutWarningTones(Flag(d.on)); });
  if (ctx.IsChosen(PIT_PROFILE_CALLERGROUP_MASK)) {
    ComPtr<IQclCallerGroupMask> mask;
    if (const HRESULT hr = profile.GetCallerGroupMask(&mask); FAILED(hr) || !mask)
      ctx.ReportFailure(FAILED(hr) ? hr : E_POINTER, PIT_PROFILE_CALLERGROUP_MASK);
    else if (const HRESULT putHr = mask->PutMask(kAllGroups); FAILED(putHr))
      ctx.ReportFailure(putHr, PIT_PROFILE);
  }
}

LONG CheckRingingTone(CTaskContext& ctx, LONG tone) {
  const ToneLookup lookup = LookUpTone(ctx, tone);
  switch (lookup.outcome) {
    case ToneLookup::kUnknown:
    case ToneLookup::kUsable: return tone;
    case ToneLookup::kEmpty: return 0;
    default: return lookup.firstTone;
  }
}
