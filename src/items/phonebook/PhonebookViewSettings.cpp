/*
 * Carries one number, the phonebook view, between the phone and a single value child. Reading adds
 * the child only after the phone has answered, and writing does nothing without that child, so a
 * failed read leaves nothing to write back. Both directions skip legacy models and reach the phone
 * through the shared setting helpers.
 */
#include "items/phonebook/PhonebookViewSettings.h"

#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/settings/SettingCalls.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_PB_VIEW_STATE, "phonebook_view_State", VT_I4, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CPhonebookViewSettings, CObjectPhoneItem, kRows)

void CPhonebookViewSettings::LoadFromCsv(CCsvFile& file) { LoadSingleSetting(file); }

void CPhonebookViewSettings::CountReadWork(CTaskContext& ctx) { CountUnitIfChosen(ctx); }

// Asks for a filled value because WriteToPhone returns without a step when there is no child.
void CPhonebookViewSettings::CountWriteWork(CTaskContext& ctx) { CountUnitIfChosenAndFilled(ctx); }

void CPhonebookViewSettings::ReadFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx) || ctx.IsLegacyModel()) return;
  Guarded(ctx, PIT_PB_VIEW_SETTINGS, [&] {
    const tsl::com::ComPtr<IQclSetting> setting =
        SettingOrReport(ctx, QCL_SETTING_PHONEBOOK_VIEW, PIT_PB_VIEW_SETTINGS);
    if (!setting) return;
    // Added only with the phone's value: an empty child would later pass for the phone's view 0.
    SHORT view = 0;
    if (const HRESULT hr = setting->GetValue(&view); FAILED(hr)) {
      ctx.ReportFailure(hr, PIT_PB_VIEW_STATE);
      return;
    }
    auto* child = AddChildAs<CPropertyPhoneItem>(PIT_PB_VIEW_STATE);
    if (!child) return;
    // The phone hands out 16 bits while the row declares VT_I4, so the value is widened before it
    // is stored.
    SetRead(*child, static_cast<LONG>(view));
    ctx.ReportProgress(PIT_PB_VIEW_STATE, 1);
    ctx.MarkInMemory(PIT_PB_VIEW_STATE);
    SetStatus(ITEM_READ);
  });
}

void CPhonebookViewSettings::WriteToPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx) || ctx.IsLegacyModel()) return;
  const auto* value = static_cast<const CPropertyPhoneItem*>(FindChild(PIT_PB_VIEW_STATE));
  if (!value) return;
  SHORT view = 0;
  try {
    // A view from a file that does not fit the phone's 16 bits is this value's failure alone.
    view = value->GetShort();
  } catch (const _com_error& e) {
    ctx.ReportComError(e, PIT_PB_VIEW_STATE);
    // The step is reported although nothing was sent, because this value was counted as work.
    ctx.ReportProgress(PIT_PB_VIEW_STATE, 1);
    return;
  }
  // A model with this trait gets view 0 in place of 2. Only the local copy changes: the child
  // keeps 2, so the same data can still set view 2 on another model.
  if (view == 2 && ctx.HasTrait(kModelNoPhonebookView2)) view = 0;
  Guarded(ctx, PIT_PB_VIEW_SETTINGS, [&] {
    const tsl::com::ComPtr<IQclSetting> setting = SettingOrReport(ctx, QCL_SETTING_PHONEBOOK_VIEW, PIT_PB_VIEW_STATE);
    if (!setting) return;
    // The status depends on the setting being stored, while the progress step below is reported
    // either way.
    if (StoreSettingOrReport(ctx, QCL_SETTING_PHONEBOOK_VIEW, *setting, view, PIT_PB_VIEW_STATE))
      SetStatus(ITEM_WRITTEN);
    ctx.ReportProgress(PIT_PB_VIEW_STATE, 1);
  });
}
