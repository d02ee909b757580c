#include "items/settings/SMSSettings.h"

#include <algorithm>
#include <array>

#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "items/settings/SMSGSMParameters.h"
#include "items/settings/SMSTDMAParameters.h"
#include "items/settings/SettingCalls.h"
#include "qcl/QclMessage.h"
#include "qcl/QclMessages.h"
#include "qcl/QclSmsSettings.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_SMSSETTINGS_CELLINFO, "smssettings_cell_info", VT_BOOL, 0, 1),
    VALUE_ROW(PIT_SMSSETTINGS_REPLYPATH, "smssettings_replypath", VT_BOOL, 0, 1),
    VALUE_ROW(PIT_SMSSETTINGS_CONF_REQUEST, "smssettings_confreq", VT_BOOL, 0, 1),
    VALUE_ROW(PIT_SMSSETTINGS_GPRS_ALLOWED, "smssettings_gprs_allowed", VT_BOOL, 0, 1),
    OBJECT_ROW(PIT_SMSGSMSETTINGS, "smsgsmsettings", CSMSGSMParameters, 0, kUnlimited),
    OBJECT_ROW(PIT_SMSTDMASETTINGS, "smstdmasettings", CSMSTDMAParameters, 0, kUnlimited),
    kEndOfMap,
};

using tsl::com::ComPtr;

// The four general flags in the order the phone's calls take them.
constexpr std::array<int, 4> kFlags = {PIT_SMSSETTINGS_CELLINFO, PIT_SMSSETTINGS_REPLYPATH,
                                       PIT_SMSSETTINGS_CONF_REQUEST, PIT_SMSSETTINGS_GPRS_ALLOWED};

// The message service's SMS settings interface; a service without it is E_POINTER.
ComPtr<IQclSmsSettings> SmsSettingsOf(CTaskContext& ctx) {
  return QueryQclInterface<IQclSmsSettings>(TaskService<IQclMessageService>(ctx).Get());
}

// How many sets of each kind the phone has, or none once the failure is reported.
std::optional<int> SetCountOrReport(CTaskContext& ctx, IQclSmsSettings& sms) {
  BYTE count = 0;
  if (const HRESULT hr = sms.GetSetCount(&count); FAILED(hr)) {
    ctx.ReportFailure(hr, PIT_SMSSETTINGS);
    return std::nullopt;
  }
  return int{count};
}

// The legacy message service's number of sets, or none once the failure is reported.
std::optional<LONG> LegacySetCountOrReport(CTaskContext& ctx) {
  const ComPtr<IQclLegacySmsSetCount> counter =
      QueryQclInterface<IQclLegacySmsSetCount>(TaskService<IQclLegacyMessageService>(ctx).Get());
  LONG count = 1;
  if (FAILED(counter->GetSetCount(&count))) {
    ReportAdapterErrorOf(ctx, *counter, PIT_SMSSETTINGS);
    return std::nullopt;
  }
  return std::max<LONG>(count, 0);
}

// The set of that kind and number (raw, as the store call takes it back) with interface I, or
// null once the failure is reported.
template <tsl::com::Interface I>
ComPtr<I> SetOrReport(CTaskContext& ctx, IQclSmsSettings& sms, LONG kind, int number, ComPtr<IUnknown>& raw) {
  const HRESULT hr = sms.GetParameterSet(kind, static_cast<BYTE>(number), &raw);
  if (!GotObjectOrReport(ctx, hr, static_cast<bool>(raw), PIT_SMSSETTINGS)) return {};
  return QueryQclInterface<I>(raw.Get());
}

void StoreFlag(CObjectPhoneItem& item, int pit, LONG value) {
  if (auto* child = item.AddChildAs<CPropertyPhoneItem>(pit)) SetRead(*child, value);
}
}  // namespace

IMPLEMENT_PHONE_ITEM(CSMSSettings, CObjectPhoneItem, kRows)

void CSMSSettings::LoadFromCsv(CCsvFile& file) {
  LoadCollection(file, true);
}

void CSMSSettings::CountReadWork(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  Guarded(ctx, PIT_SMSSETTINGS, [&] { ctx.IsLegacyModel() ? CountLegacySets(ctx) : CountSets(ctx); });
}

void CSMSSettings::CountEraseWork(CTaskContext& ctx) {
  if (!IsChosen(ctx) || ctx.IsLegacyModel()) return;
  Guarded(ctx, PIT_SMSSETTINGS, [&] { CountSets(ctx); });
}

void CSMSSettings::CountWriteWork(CTaskContext& ctx) {
  if (!IsChosen(ctx) || ctx.IsLegacyModel()) return;
  ctx.AddToProgressTotal(static_cast<int>(GetChildCount()));
}

// One count serves both kinds: a dual phone counts it twice.
void CSMSSettings::CountSets(CTaskContext& ctx) {
  const ComPtr<IQclSmsSettings> sms = SmsSettingsOf(ctx);
  for (const bool has : {ctx.IsGsmPhone(), ctx.IsTdmaPhone()}) {
    if (!has) continue;
    if (const std::optional<int> count = SetCountOrReport(ctx, *sms)) ctx.AddToProgressTotal(*count);
  }
}

void CSMSSettings::CountLegacySets(CTaskContext& ctx) {
  if (const std::optional<LONG> count = LegacySetCountOrReport(ctx)) ctx.AddToProgressTotal(static_cast<int>(*count));
}

void CSMSSettings::ReadFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  Guarded(ctx, PIT_SMSSETTINGS, [&] { ctx.IsLegacyModel() ? ReadLegacy(ctx) : ReadCurrent(ctx); });
}

// First-generation phones tell neither the cell info and GPRS flags nor a set's destination.
void CSMSSettings::ReadLegacy(CTaskContext& ctx) {
  const ComPtr<IQclLegacyMessageService> service = TaskService<IQclLegacyMessageService>(ctx);
  ctx.ReportProgress(PIT_SMSSETTINGS, 0);
  LONG confirmation = 0, reply = 0;
  if (FAILED(service->GetReplySettings(&confirmation, &reply))) {
    ReportAdapterErrorOf(ctx, *service, PIT_SMSSETTINGS);
  } else {
    StoreFlag(*this, PIT_SMSSETTINGS_REPLYPATH, reply);
    StoreFlag(*this, PIT_SMSSETTINGS_CONF_REQUEST, confirmation);
    ctx.MarkInMemory(PIT_SMSSETTINGS);
  }
  if (const std::optional<LONG> count = LegacySetCountOrReport(ctx)) {
    // The count may be above the sets the phone holds: the first failure ends the walk, and the
    // phone's answer past the last set is no error.
    for (long long index = 1; index <= *count; ++index) {
      BSTR name, center;
      BYTE protocolId = 0, dataCoding = 0, validity = 0;
      const bool read =
          SUCCEEDED(service->GetSmsSet(static_cast<LONG>(index), &name, &protocolId, &dataCoding, &validity, &center));
      if (!read) {
        if (const LONG error = AdapterErrorOf(*service); error != QCL_ERROR_SMS_NO_SUCH_SET)
          ctx.ReportAdapterError(error, PIT_SMSSETTINGS);
      } else if (auto* set = AddChildAs<CSMSGSMParameters>(PIT_SMSGSMSETTINGS)) {
        set->StoreLegacySet(ctx, name, center, protocolId, dataCoding, validity);
      }
      ctx.ReportProgress(PIT_SMSGSMSETTINGS, 1);
      if (!read) break;
    }
  }
  SetStatus(ITEM_READ);
}

void CSMSSettings::ReadCurrent(CTaskContext& ctx) {
  const ComPtr<IQclSmsSettings> sms = SmsSettingsOf(ctx);
  ctx.ReportProgress(PIT_SMSSETTINGS, 0);
  if (ctx.IsGsmPhone()) {
    ReadGeneral(ctx, *sms);
    ReadSets<CSMSGSMParameters, IQclSmsGsmSet>(ctx, *sms, QCL_SMS_SET_GSM, PIT_SMSGSMSETTINGS, false);
  }
  if (ctx.IsTdmaPhone())
    ReadSets<CSMSTDMAParameters, IQclSmsTdmaSet>(ctx, *sms, QCL_SMS_SET_TDMA, PIT_SMSTDMASETTINGS, true);
  SetStatus(ITEM_READ);
}

// Nothing goes into memory unless the phone gave it: a later write must not send made-up flags.
void CSMSSettings::ReadGeneral(CTaskContext& ctx, IQclSmsSettings& sms) {
  std::array<LONG, 4> flags{};
  if (const HRESULT hr = sms.GetGeneralSettings(&flags[0], &flags[1], &flags[2], &flags[3]); FAILED(hr)) {
    ctx.ReportFailure(hr, PIT_SMSSETTINGS);
    return;
  }
  for (std::size_t i = 0; i < kFlags.size(); ++i) StoreFlag(*this, kFlags[i], flags[i]);
  ctx.MarkInMemory(PIT_SMSSETTINGS);
}

// Sets 1 .. count of one kind; a set that cannot be had is reported, and for TDMA it ends the walk.
template <class Record, class SetInterface>
void CSMSSettings::ReadSets(CTaskContext& ctx, IQclSmsSettings& sms, LONG kind, int pit, bool stopAtFailure) {
  const std::optional<int> count = SetCountOrReport(ctx, sms);
  if (!count) return;
  for (int number = 1; number <= *count; ++number) {
    const bool read = Guarded(ctx, PIT_SMSSETTINGS, false, [&] {
      ComPtr<IUnknown> raw;
      const ComPtr<SetInterface> set = SetOrReport<SetInterface>(ctx, sms, kind, number, raw);
      if (!set) return false;
      if (auto* record = AddChildAs<Record>(pit)) record->ReadFromSet(ctx, *set);
      return true;
    });
    if (!read && stopAtFailure) return;
    ctx.ReportProgress(pit, 1);
  }
}

void CSMSSettings::WriteToPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx) || ctx.IsLegacyModel()) return;
  Guarded(ctx, PIT_SMSSETTINGS, [&] { WriteCurrent(ctx); });
}

void CSMSSettings::WriteCurrent(CTaskContext& ctx) {
  const ComPtr<IQclSmsSettings> sms = SmsSettingsOf(ctx);
  ctx.ReportProgress(PIT_SMSSETTINGS, 0);
  if (ctx.IsGsmPhone()) {
    Guarded(ctx, PIT_SMSSETTINGS, [&] { WriteGeneral(ctx, *sms); });
    WriteSets<CSMSGSMParameters, IQclSmsGsmSet>(ctx, *sms, QCL_SMS_SET_GSM, PIT_SMSGSMSETTINGS);
  }
  if (ctx.IsTdmaPhone()) WriteSets<CSMSTDMAParameters, IQclSmsTdmaSet>(ctx, *sms, QCL_SMS_SET_TDMA, PIT_SMSTDMASETTINGS);
  SetStatus(ITEM_WRITTEN);
}

void CSMSSettings::WriteGeneral(CTaskContext& ctx, IQclSmsSettings& sms) {
  std::array<CPropertyPhoneItem*, 4> children{};
  for (std::size_t i = 0; i < kFlags.size(); ++i) children[i] = static_cast<CPropertyPhoneItem*>(FindChild(kFlags[i]));
  const auto held = [](const CPropertyPhoneItem* child) { return child != nullptr; };
  if (std::none_of(children.begin(), children.end(), held)) return;
  // A backup of a first-generation phone has no cell info or GPRS flag: the phone keeps its own
  // rather than have them turned off.
  std::array<LONG, 4> flags{};
  if (!std::all_of(children.begin(), children.end(), held)) {
    if (const HRESULT hr = sms.GetGeneralSettings(&flags[0], &flags[1], &flags[2], &flags[3]); FAILED(hr)) {
      ctx.ReportFailure(hr, PIT_SMSSETTINGS);
      return;
    }
  }
  for (std::size_t i = 0; i < kFlags.size(); ++i)
    if (children[i]) flags[i] = children[i]->GetShort();
  if (const HRESULT hr = sms.PutGeneralSettings(flags[0], flags[1], flags[2], flags[3]); FAILED(hr)) {
    ctx.ReportFailure(hr, PIT_SMSSETTINGS);
    return;
  }
  for (CPropertyPhoneItem* child : children)
    if (child) child->SetStatus(ITEM_WRITTEN);
  for (const int pit : {PIT_SMSSETTINGS_CELLINFO, PIT_SMSSETTINGS_CONF_REQUEST, PIT_SMSSETTINGS_REPLYPATH,
                        PIT_SMSSETTINGS_GPRS_ALLOWED})
    ctx.ReportProgress(pit, 1);
}

// The memory's sets of one kind go to the phone's sets 1, 2 ... in memory order; sets beyond the
// phone's count are not written, and the phone's sets beyond the memory's stay as they are.
template <class Record, class SetInterface>
void CSMSSettings::WriteSets(CTaskContext& ctx, IQclSmsSettings& sms, LONG kind, int pit) {
  const std::optional<int> count = SetCountOrReport(ctx, sms);
  if (!count) return;
  int number = 0;
  for (std::size_t i = 0; i < GetChildCount() && number < *count; ++i) {
    if (GetChild(i)->GetPit() != pit) continue;
    ++number;
    auto& record = static_cast<Record&>(*GetChild(i));
    Guarded(ctx, PIT_SMSSETTINGS, [&] {
      ComPtr<IUnknown> raw;
      const ComPtr<SetInterface> set = SetOrReport<SetInterface>(ctx, sms, kind, number, raw);
      if (!set) return;
      record.WriteToSet(ctx, *set);
      if (const HRESULT hr = sms.PutParameterSet(kind, static_cast<BYTE>(number), raw.Get()); FAILED(hr))
        ctx.ReportFailure(hr, PIT_SMSSETTINGS);
    });
    ctx.ReportProgress(pit, 1);
  }
}

void CSMSSettings::EraseFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx) || ctx.IsLegacyModel()) return;
  Guarded(ctx, PIT_SMSSETTINGS, [&] { EraseCurrent(ctx); });
}

void CSMSSettings::EraseCurrent(CTaskContext& ctx) {
  const ComPtr<IQclSmsSettings> sms = SmsSettingsOf(ctx);
  ctx.ReportProgress(PIT_SMSSETTINGS, 0);
  if (ctx.IsGsmPhone()) EraseGsmSets(ctx, *sms);
  if (ctx.IsTdmaPhone()) EraseTdmaSets(ctx, *sms);
}

void CSMSSettings::EraseGsmSets(CTaskContext& ctx, IQclSmsSettings& sms) {
  const std::optional<int> count = SetCountOrReport(ctx, sms);
  if (!count) return;
  for (int number = 1; number <= *count; ++number) {
    Guarded(ctx, PIT_SMSSETTINGS, [&] {
      ComPtr<IUnknown> raw;
      const ComPtr<IQclSmsGsmSet> set = SetOrReport<IQclSmsGsmSet>(ctx, sms, QCL_SMS_SET_GSM, number, raw);
      if (!set) return;
      HRESULT hr = set->PutServiceCenter(BSTR(u""));
      if (SUCCEEDED(hr)) hr = sms.PutParameterSet(QCL_SMS_SET_GSM, static_cast<BYTE>(number), raw.Get());
      if (FAILED(hr)) ctx.ReportFailure(hr, PIT_SMSSETTINGS);
    });
    ctx.ReportProgress(PIT_SMSGSMSETTINGS, 1);
  }
}

// A TDMA set has no value whose clearing would erase it: the sets are walked for the progress only.
void CSMSSettings::EraseTdmaSets(CTaskContext& ctx, IQclSmsSettings& sms) {
  const std::optional<int> count = SetCountOrReport(ctx, sms);
  if (!count) return;
  for (int number = 1; number <= *count; ++number) {
    ComPtr<IUnknown> raw;
    const HRESULT hr = sms.GetParameterSet(QCL_SMS_SET_TDMA, static_cast<BYTE>(number), &raw);
    if (!GotObjectOrReport(ctx, hr, static_cast<bool>(raw), PIT_SMSSETTINGS)) return;
    ctx.ReportProgress(PIT_SMSTDMASETTINGS, 1);
  }
}
