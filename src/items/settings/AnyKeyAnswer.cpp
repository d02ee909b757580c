/*
 * Carries one yes or no setting between the phone and a single value child. Reading splits by
 * model: legacy phones answer through their own settings interface, current ones through a setting
 * object, and both paths finish in Store. Writing is for current models only and needs the child
 * to be there. In both directions the status changes only after the phone call has succeeded.
 */
#include "items/settings/AnyKeyAnswer.h"

#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "items/settings/SettingCalls.h"
#include "qcl/QclPhone.h"
#include "taskapi/HRException.h"

namespace {
// VT_BOOL is a 16-bit number in COM, with -1 for true and 0 for false, which is why a SHORT
// carries the value both ways.
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_ANY_KEY_ANSWER_CHOICE, "anykeyanswerchoise", VT_BOOL, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CAnyKeyAnswer, CObjectPhoneItem, kRows)

void CAnyKeyAnswer::LoadFromCsv(CCsvFile& file) { LoadSingleSetting(file); }

void CAnyKeyAnswer::CountReadWork(CTaskContext& ctx) { CountUnitIfChosen(ctx); }

void CAnyKeyAnswer::CountWriteWork(CTaskContext& ctx) { CountUnitIfChosenAndFilled(ctx); }

// The common end of both read paths. Call it only with a value the phone really gave, since it
// marks the value as in memory and the item as read.
void CAnyKeyAnswer::Store(CTaskContext& ctx, CPropertyPhoneItem& child, SHORT value) {
  SetRead(child, value);
  ctx.ReportProgress(PIT_ANY_KEY_ANSWER_CHOICE, 1);
  ctx.MarkInMemory(PIT_ANY_KEY_ANSWER_CHOICE);
  SetStatus(ITEM_READ);
}

void CAnyKeyAnswer::ReadFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  Guarded(ctx, PIT_ANY_KEY_ANSWER, [&] { ctx.IsLegacyModel() ? ReadLegacy(ctx) : ReadCurrent(ctx); });
}

void CAnyKeyAnswer::ReadLegacy(CTaskContext& ctx) {
  // The pointer is kept in a local because the reference below is only valid while it holds the
  // object. A service without the legacy interface gives an empty pointer, which Required refuses.
  const tsl::com::ComPtr<IQclLegacySettings> legacy = TaskService<IQclPhoneService>(ctx).As<IQclLegacySettings>();
  IQclLegacySettings& settings = Required(legacy);
  SHORT value = 0;
  if (FAILED(settings.GetAnyKeyAnswer(&value))) {
    ReportAdapterErrorOf(ctx, settings, PIT_ANY_KEY_ANSWER);
    return;
  }
  auto* child = AddChildAs<CPropertyPhoneItem>(PIT_ANY_KEY_ANSWER_CHOICE);
  // Here a child that cannot be added is raised as an error, whereas ReadCurrent then leaves the
  // value out quietly.
  if (!child) throw CHRException(E_POINTER);
  Store(ctx, *child, value);
}

void CAnyKeyAnswer::ReadCurrent(CTaskContext& ctx) {
  const tsl::com::ComPtr<IQclSetting> setting = SettingOrReport(ctx, QCL_SETTING_ANY_KEY_ANSWER, PIT_ANY_KEY_ANSWER);
  // SettingOrReport has dealt with the report by now, so an empty result only needs to end the
  // read.
  if (!setting) return;
  // The value goes into memory only once the phone gave it: a failed read keeps nothing.
  SHORT value = 0;
  if (const HRESULT hr = setting->GetValue(&value); FAILED(hr)) {
    ctx.ReportFailure(hr, PIT_ANY_KEY_ANSWER_CHOICE);
    return;
  }
  if (auto* child = AddChildAs<CPropertyPhoneItem>(PIT_ANY_KEY_ANSWER_CHOICE)) Store(ctx, *child, value);
}

void CAnyKeyAnswer::WriteToPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx) || ctx.IsLegacyModel()) return;
  const auto* value = static_cast<const CPropertyPhoneItem*>(FindChild(PIT_ANY_KEY_ANSWER_CHOICE));
  // No child means the value was neither read nor loaded, so the phone keeps its setting.
  if (!value) return;
  Guarded(ctx, PIT_ANY_KEY_ANSWER, [&] {
    const tsl::com::ComPtr<IQclSetting> setting =
        SettingOrReport(ctx, QCL_SETTING_ANY_KEY_ANSWER, PIT_ANY_KEY_ANSWER);
    if (!setting) return;
    if (StoreSettingOrReport(ctx, QCL_SETTING_ANY_KEY_ANSWER, *setting, value->GetShort(), PIT_ANY_KEY_ANSWER))
      SetStatus(ITEM_WRITTEN);
    // Reached whether or not the phone took the value, so a refused setting still completes its
    // step.
    ctx.ReportProgress(PIT_ANY_KEY_ANSWER_CHOICE, 1);
  });
}
