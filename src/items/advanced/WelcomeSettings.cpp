/*
 * Moves the welcome text between the phone and the child values held in memory. A read branches by
 * model, and both branches end in Keep, which adds the child and marks the item as read. Erasing
 * and writing both go through Store and do nothing on a legacy model.
 */
#include "items/advanced/WelcomeSettings.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "items/settings/SettingCalls.h"
#include "qcl/QclPhone.h"
#include "qcl/QclSettings.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_WELCOME_TEXT, "welcometext", VT_BSTR, 0, kUnlimited),
    kEndOfMap,
};

using tsl::com::ComPtr;
}  // namespace

IMPLEMENT_PHONE_ITEM(CWelcomeSettings, CObjectPhoneItem, kRows)

void CWelcomeSettings::LoadFromCsv(CCsvFile& file) { LoadSingleSetting(file); }

void CWelcomeSettings::CountEraseWork(CTaskContext& ctx) { CountUnitIfChosen(ctx); }

void CWelcomeSettings::CountReadWork(CTaskContext& ctx) { CountUnitIfChosen(ctx); }

void CWelcomeSettings::CountWriteWork(CTaskContext& ctx) {
  if (IsChosen(ctx) && GetChildCount() > 0) ctx.AddToProgressTotal(static_cast<int>(GetChildCount()));
}

void CWelcomeSettings::ReadFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  Guarded(ctx, PIT_WELCOME_SETTINGS, [&] { ctx.IsLegacyModel() ? ReadLegacy(ctx) : ReadCurrent(ctx); });
}

// The in-memory mark and the read status are set only once a child was really added, so a refused
// child leaves the item as it was.
void CWelcomeSettings::Keep(CTaskContext& ctx, const BSTR& text) {
  if (auto* child = AddChildAs<CPropertyPhoneItem>(PIT_WELCOME_TEXT)) {
    SetRead(*child, text);
    ctx.MarkInMemory(PIT_WELCOME_SETTINGS);
    SetStatus(ITEM_READ);
  }
}

void CWelcomeSettings::ReadLegacy(CTaskContext& ctx) {
  // The legacy phone object is kept alongside its settings interface because the adapter error is
  // fetched from the phone, not from the settings.
  const ComPtr<IQclLegacyPhone> phone = QueryQclInterface<IQclLegacyPhone>(TaskService<IQclPhoneService>(ctx).Get());
  const ComPtr<IQclLegacySettings> settings = QueryQclInterface<IQclLegacySettings>(phone.Get());
  ctx.ReportProgress(PIT_WELCOME_SETTINGS, 0);
  BSTR text;
  if (FAILED(settings->GetWelcomeText(&text)))
    ReportAdapterErrorOf(ctx, *phone, PIT_WELCOME_SETTINGS);
  else
    Keep(ctx, text);
  ctx.ReportProgress(PIT_WELCOME_SETTINGS, 1);
}

void CWelcomeSettings::ReadCurrent(CTaskContext& ctx) {
  const ComPtr<IQclSetting> setting = SettingOrReport(ctx, QCL_SETTING_WELCOME_TEXT, PIT_WELCOME_SETTINGS);
  if (!setting) return;
  // Only a text the phone gave goes into memory: a later write must not pass an empty one off
  // as the phone's.
  BSTR text;
  if (const HRESULT hr = setting->GetTextValue(&text); FAILED(hr)) {
    // A failed read returns before Keep, so neither child nor status changes. It is reported under
    // the text's PIT, a missing setting under that of the settings.
    ctx.ReportFailure(hr, PIT_WELCOME_TEXT);
    return;
  }
  ctx.ReportProgress(PIT_WELCOME_SETTINGS, 1);
  Keep(ctx, text);
}

// Progress advances even when the phone refuses the text. Only the return value tells the outcome:
// WriteToPhone needs it for ITEM_WRITTEN, EraseFromPhone ignores it.
bool CWelcomeSettings::Store(CTaskContext& ctx, const BSTR& text) {
  const ComPtr<IQclSetting> setting = SettingOrReport(ctx, QCL_SETTING_WELCOME_TEXT, PIT_WELCOME_SETTINGS);
  if (!setting) return false;
  const bool stored = StoreSettingOrReport(ctx, QCL_SETTING_WELCOME_TEXT, *setting, text, PIT_WELCOME_SETTINGS);
  ctx.ReportProgress(PIT_WELCOME_SETTINGS, 1);
  return stored;
}

void CWelcomeSettings::EraseFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx) || ctx.IsLegacyModel()) return;
  Guarded(ctx, PIT_WELCOME_SETTINGS, [&] { Store(ctx, BSTR(u"")); });
}

void CWelcomeSettings::WriteToPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx) || ctx.IsLegacyModel()) return;
  // The cast holds because the only row for this PIT is a value row, and Keep adds its child as a
  // CPropertyPhoneItem.
  const auto* first = static_cast<const CPropertyPhoneItem*>(FindChild(PIT_WELCOME_TEXT));
  if (!first) return;
  // The phone has one welcome text: the first; the others stay in memory only.
  Guarded(ctx, PIT_WELCOME_SETTINGS, [&] {
    if (Store(ctx, first->GetString())) SetStatus(ITEM_WRITTEN);
  });
}
