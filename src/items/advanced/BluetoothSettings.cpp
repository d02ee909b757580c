/*
 * Moves three numbered Bluetooth settings between the phone and child values in memory. Reading
 * and erasing share one walk over settings 0 to 2, which fetches each setting object and passes it
 * to the caller's work; writing runs the erase and then goes by the children instead. A change is
 * made on the setting object first and then handed back with StoreSetting, so the two calls belong
 * together in that order.
 */
#include "items/advanced/BluetoothSettings.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "items/advanced/EndOfWalk.h"
#include "qcl/QclBluetooth.h"
#include "taskapi/HRException.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_BT_ACTIVATION_STATE, "bluetooth_active", VT_BOOL, 0, kUnlimited),
    VALUE_ROW(PIT_BT_VISIBILITY_STATE, "bluetooth_visibility", VT_I4, 0, kUnlimited),
    VALUE_ROW(PIT_BT_DEVICE_NAME, "bluetooth_devicename", VT_BSTR, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CBluetoothSettings, CObjectPhoneItem, kRows)

void CBluetoothSettings::LoadFromCsv(CCsvFile& file) { LoadSingleSetting(file); }

namespace {

using tsl::com::ComPtr;

// Setting numbers 0, 1, 2 and the values they carry.
constexpr int kSettingPits[] = {PIT_BT_ACTIVATION_STATE, PIT_BT_VISIBILITY_STATE, PIT_BT_DEVICE_NAME};

ComPtr<IQclBluetoothService> BluetoothService(CTaskContext& ctx) { return TaskService<IQclBluetoothService>(ctx); }

// Inverse of kSettingPits: PIT_BT_DEVICE_NAME gives 2, and a PIT outside the table gives -1, which
// is no setting number.
LONG SettingOf(int pit) {
  for (LONG n = 0; n < 3; ++n)
    if (kSettingPits[n] == pit) return n;
  return -1;
}

// Reads the value setting `number` carries into a new child; the getter's result.
HRESULT ReadSetting(CObjectPhoneItem& item, LONG number, IQclBluetoothSetting& setting) {
  // The child is created only after its getter succeeded, so a failed read leaves no child holding
  // a default value that a later write would put on the phone.
  const int pit = kSettingPits[number];
  HRESULT hr;
  if (number == QCL_BT_ACTIVATION) {
    VARIANT_BOOL active = VARIANT_FALSE;
    if (SUCCEEDED(hr = setting.GetActivation(&active)))
      if (auto* value = item.AddChildAs<CPropertyPhoneItem>(pit)) SetRead(*value, static_cast<SHORT>(active));
  } else if (number == QCL_BT_VISIBILITY) {
    LONG visibility = 0;
    if (SUCCEEDED(hr = setting.GetVisibility(&visibility)))
      if (auto* value = item.AddChildAs<CPropertyPhoneItem>(pit)) SetRead(*value, visibility);
  } else {
    BSTR name;
    if (SUCCEEDED(hr = setting.GetDeviceName(&name)))
      if (auto* value = item.AddChildAs<CPropertyPhoneItem>(pit)) SetRead(*value, name);
  }
  return hr;
}

}  // namespace

void CBluetoothSettings::CountReadWork(CTaskContext& ctx) {
  // One unit for each of settings 0 to 2, as the walk's work reports one unit per setting.
  if (IsChosen(ctx)) ctx.AddToProgressTotal(3);
}

void CBluetoothSettings::CountEraseWork(CTaskContext& ctx) {
  if (IsChosen(ctx)) ctx.AddToProgressTotal(3);
}

// WriteToPhone erases first and then reports one unit for a child it has handled, so the total has
// to cover both parts.
void CBluetoothSettings::CountWriteWork(CTaskContext& ctx) { CountEraseThenChildren(ctx); }

namespace {

// Settings 0 to 2 as the phone gives them, the first announced once; a refusal is reported. Answers whether the walk ran to its end.
template <class Work>
bool ForEachSetting(CTaskContext& ctx, Work work) {
  return Guarded(ctx, PIT_BT_SETTINGS, [&] {
    const ComPtr<IQclBluetoothService> bluetooth = BluetoothService(ctx);
    bool announced = false;
    for (LONG n = 0; n < 3; ++n) {
      ComPtr<IQclBluetoothSetting> setting;
      if (const HRESULT hr = bluetooth->GetSetting(n, &setting); FAILED(hr)) {
        // A phone without a device name refuses setting 2: no failure when reading or erasing.
        if (n == QCL_BT_DEVICE_NAME)
          EndOfWalk(ctx, *bluetooth, QCL_ERROR_BT_NO_SUCH_SETTING, PIT_BT_SETTINGS);
        else
          ctx.ReportFailure(hr, PIT_BT_SETTINGS);
        // A refusal ends only this setting: if setting 0 is refused, 1 and 2 are still tried.
        continue;
      }
      // Waits for the first setting obtained, so a phone that refuses all of them announces
      // nothing.
      if (!announced) ctx.ReportProgress(PIT_BT_SETTINGS, 0);
      announced = true;
      work(*bluetooth, n, Required(setting));
    }
  });
}

}  // namespace

void CBluetoothSettings::ReadFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  const bool done = ForEachSetting(ctx, [&](IQclBluetoothService&, LONG n, IQclBluetoothSetting& setting) {
    // Only a value that was read is in memory; a failed getter is said.
    if (const HRESULT hr = ReadSetting(*this, n, setting); FAILED(hr))
      ctx.ReportFailure(hr, kSettingPits[n]);
    else
      ctx.MarkInMemory(kSettingPits[n]);
    ctx.ReportProgress(kSettingPits[n], 1);
  });
  // Set only if the walk ran through; single refusals and failed getters do not hold it back.
  if (done) SetStatus(ITEM_READ);
}

void CBluetoothSettings::EraseFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  ForEachSetting(ctx, [&](IQclBluetoothService& bluetooth, LONG n, IQclBluetoothSetting& setting) {
    // Off, visibility 2, no name.
    const HRESULT put = n == QCL_BT_ACTIVATION   ? setting.SetActivation(VARIANT_FALSE)
                        : n == QCL_BT_VISIBILITY ? setting.SetVisibility(2)
                                                 : setting.SetDeviceName(BSTR(u""));
    if (FAILED(put)) ctx.ReportFailure(put, kSettingPits[n]);
    ctx.ReportProgress(kSettingPits[n], 1);
    if (const HRESULT hr = bluetooth.StoreSetting(n, &setting); FAILED(hr)) ctx.ReportFailure(hr, PIT_BT_SETTINGS);
  });
}

void CBluetoothSettings::WriteToPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  // Starts from the erased state, so with only a device name in memory the phone ends up off and
  // at visibility 2, with that name.
  EraseFromPhone(ctx);
  const ComPtr<IQclBluetoothService> bluetooth = BluetoothService(ctx);
  if (GetChildCount() > 0) ctx.ReportProgress(PIT_BT_SETTINGS, 0);
  for (std::size_t i = 0; i < GetChildCount(); ++i) {
    // The cast relies on kRows listing value rows only; a row for an object child would break it.
    auto& value = static_cast<CPropertyPhoneItem&>(*GetChild(i));
    const int pit = value.GetPit();
    const LONG n = SettingOf(pit);
    ComPtr<IQclBluetoothSetting> setting;
    if (const HRESULT hr = bluetooth->GetSetting(n, &setting); FAILED(hr)) {
      ctx.ReportFailure(hr, pit);
      continue;
    }
    IQclBluetoothSetting& object = Required(setting);
    // Any nonzero activation is put as VARIANT_TRUE, so a 1 in memory goes out as -1, the value
    // COM uses for true.
    const HRESULT put = n == QCL_BT_ACTIVATION   ? object.SetActivation(value.GetShort() ? VARIANT_TRUE : VARIANT_FALSE)
                        : n == QCL_BT_VISIBILITY ? object.SetVisibility(value.GetLong())
                                                 : object.SetDeviceName(value.GetString());
    if (FAILED(put)) ctx.ReportFailure(put, pit);
    if (const HRESULT hr = bluetooth->StoreSetting(n, setting.Get()); FAILED(hr)) ctx.ReportFailure(hr, PIT_BT_SETTINGS);
    value.SetStatus(ITEM_WRITTEN);
    ctx.ReportProgress(pit, 1);
  }
  SetStatus(ITEM_WRITTEN);
}
