/*
 * Moves four MMS values between the phone's settings object and child items, driven by the kValues
 * table. Read, Write and Erase each fetch a fresh settings object first and stop if there is none.
 * Write and Erase then change values in that object, and Put sends it to the phone as a whole.
 * Values that a write leaves out therefore go back as the phone gave them. A new value needs a row
 * in both kRows and kValues.
 */
#include "items/settings/MmsSettings.h"

#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/settings/SettingCalls.h"
#include "qcl/QclMms.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_MMS_ALLOW_MMS, "mms_allow_mms", VT_I4, 0, 1),
    VALUE_ROW(PIT_MMS_INCOMING_MMS, "mms_incoming_mms", VT_I4, 0, 1),
    VALUE_ROW(PIT_MMS_ALLOW_ADVERTS, "mms_allow_adverts", VT_BOOL, 0, 1),
    VALUE_ROW(PIT_MMS_SAVE_SENT_MESSAGES, "mms_save_sent_messages", VT_BOOL, 0, 1),
    kEndOfMap,
};

using tsl::com::ComPtr;

// Each value of the settings object: its calls, and what an erase sets it to. The flags are
// 16-bit on the phone and widened here.
struct MmsValue {
  int pit;
  // Plain function pointers, which lambdas without captures convert to, let one table cover
  // getters and setters of different widths.
  HRESULT (*get)(IQclMmsSettings&, LONG&);
  HRESULT (*set)(IQclMmsSettings&, LONG);
  LONG erased;
};

// The getter writes 16 bits and cannot be given the address of a LONG, so it fills a SHORT that is
// then widened with its sign: VARIANT_TRUE stays -1. After a failed call the value means nothing,
// and callers must check the result first.
HRESULT GetFlag(HRESULT (IQclMmsSettings::*getter)(SHORT*), IQclMmsSettings& s, LONG& value) {
  SHORT flag = 0;
  const HRESULT hr = (s.*getter)(&flag);
  value = flag;
  return hr;
}

constexpr MmsValue kValues[] = {
    {PIT_MMS_ALLOW_MMS, [](IQclMmsSettings& s, LONG& v) { return s.GetAllowMms(&v); },
     [](IQclMmsSettings& s, LONG v) { return s.SetAllowMms(v); }, 0},
    {PIT_MMS_INCOMING_MMS, [](IQclMmsSettings& s, LONG& v) { return s.GetIncomingMms(&v); },
     [](IQclMmsSettings& s, LONG v) { return s.SetIncomingMms(v); }, 1},
    {PIT_MMS_ALLOW_ADVERTS, [](IQclMmsSettings& s, LONG& v) { return GetFlag(&IQclMmsSettings::GetAllowAdverts, s, v); },
     [](IQclMmsSettings& s, LONG v) { return s.SetAllowAdverts(static_cast<SHORT>(v)); }, VARIANT_FALSE},
    {PIT_MMS_SAVE_SENT_MESSAGES,
     [](IQclMmsSettings& s, LONG& v) { return GetFlag(&IQclMmsSettings::GetSaveSentMessages, s, v); },
     [](IQclMmsSettings& s, LONG v) { return s.SetSaveSentMessages(static_cast<SHORT>(v)); }, VARIANT_FALSE},
};

// Null for a PIT outside the table; Write skips such a child.
const MmsValue* ValueOf(int pit) {
  for (const MmsValue& value : kValues)
    if (value.pit == pit) return &value;
  return nullptr;
}

// The phone's settings object, or null once the failure is reported.
ComPtr<IQclMmsSettings> SettingsOrReport(CTaskContext& ctx) {
  ComPtr<IQclMmsSettings> settings;
  const HRESULT hr = TaskService<IQclMmsService>(ctx)->GetSettings(&settings);
  if (!GotObjectOrReport(ctx, hr, static_cast<bool>(settings), PIT_MMS)) return {};
  return settings;
}
}  // namespace

IMPLEMENT_PHONE_ITEM(CMmsSettings, CObjectPhoneItem, kRows)

void CMmsSettings::LoadFromCsv(CCsvFile& file) { LoadSingleSetting(file); }

void CMmsSettings::CountEraseWork(CTaskContext& ctx) { CountUnitIfChosen(ctx); }

void CMmsSettings::CountReadWork(CTaskContext& ctx) { CountUnitIfChosen(ctx); }

void CMmsSettings::CountWriteWork(CTaskContext& ctx) { CountUnitIfChosenAndFilled(ctx); }

void CMmsSettings::ReadFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx) || ctx.IsLegacyModel()) return;
  Guarded(ctx, PIT_MMS, [&] { Read(ctx); });
}

void CMmsSettings::Read(CTaskContext& ctx) {
  const ComPtr<IQclMmsSettings> settings = SettingsOrReport(ctx);
  if (!settings) return;
  for (const MmsValue& value : kValues) {
    LONG v = 0;
    // A value that cannot be read is reported under its own PIT and gets no child, so a later
    // write leaves it alone; the other values are still read.
    if (const HRESULT hr = value.get(*settings, v); FAILED(hr)) {
      ctx.ReportFailure(hr, value.pit);
      continue;
    }
    if (auto* child = AddChildAs<CPropertyPhoneItem>(value.pit)) SetRead(*child, v);
  }
  SetStatus(ITEM_READ);
  ctx.MarkInMemory(PIT_MMS);
  ctx.ReportProgress(PIT_MMS, 1);
}

void CMmsSettings::WriteToPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx) || ctx.IsLegacyModel() || GetChildCount() == 0) return;
  Guarded(ctx, PIT_MMS, [&] { Write(ctx); });
}

void CMmsSettings::Write(CTaskContext& ctx) {
  const ComPtr<IQclMmsSettings> settings = SettingsOrReport(ctx);
  if (!settings) return;
  for (std::size_t i = 0; i < GetChildCount(); ++i) {
    auto& child = static_cast<CPropertyPhoneItem&>(*GetChild(i));
    const MmsValue* value = ValueOf(child.GetPit());
    if (!value || !ctx.IsChosen(value->pit)) continue;
    // The stored type picks the accessor. A VT_BOOL child holding VARIANT_TRUE gives -1, which the
    // table's setter narrows to 16 bits unchanged.
    const LONG v = child.GetVariant().vt == VT_BOOL ? child.GetShort() : child.GetLong();
    if (const HRESULT hr = value->set(*settings, v); FAILED(hr))
      ctx.ReportFailure(hr, PIT_MMS);
    else
      child.SetStatus(ITEM_WRITTEN);
  }
  // The setters above only change the fetched object, so the item counts as written only once Put
  // has succeeded.
  if (Put(ctx, *settings)) SetStatus(ITEM_WRITTEN);
}

void CMmsSettings::EraseFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx) || ctx.IsLegacyModel()) return;
  Guarded(ctx, PIT_MMS, [&] { Erase(ctx); });
}

void CMmsSettings::Erase(CTaskContext& ctx) {
  const ComPtr<IQclMmsSettings> settings = SettingsOrReport(ctx);
  if (!settings) return;
  // Erasing sets the incoming value to 1 and the other three to 0. A refused value is reported,
  // and the rest still go out with Put.
  for (const MmsValue& value : kValues)
    if (const HRESULT hr = value.set(*settings, value.erased); FAILED(hr)) ctx.ReportFailure(hr, PIT_MMS);
  Put(ctx, *settings);
}

bool CMmsSettings::Put(CTaskContext& ctx, IQclMmsSettings& settings) {
  const HRESULT hr = TaskService<IQclMmsService>(ctx)->PutSettings(&settings);
  if (FAILED(hr)) {
    ctx.ReportFailure(hr, PIT_MMS);
    return false;
  }
  // Progress moves only after the phone took the object; a failed put has already returned.
  ctx.ReportProgress(PIT_MMS, 1);
  return true;
}
