/*
 * Lets a client edit the FM radio in a working copy, which the service shares with the channel and
 * set objects it hands out. LoadSettings fills the copy from the phone, the objects read and
 * change it, and SaveSettings writes it back whole. Each call holds the model lock from Enter
 * until it returns, which also guards the copy.
 */
#include "qclsim/RadioService.h"

#include "qclsim/OperationTable.h"
#include "qclsim/RadioChannel.h"
#include "qclsim/RadioChannelSet.h"
#include "qclsim/SimArrays.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "RadioService.LoadSettings",
    "RadioService.SaveSettings",
    "RadioService.ClearSettings",
    "RadioService.GetChannelCount",
    "RadioService.GetChannelSetCount",
    "RadioService.GetChannel",
    "RadioService.GetChannelSet",
    "RadioService.CreateChannel",
};

// Every channel index below 255 is taken: the phone's "memory full".
constexpr LONG kNoFreeIndex = 6148;

CRadioSection& Radio(CCall& call) { return call.Phone().Get<CRadioSection>(); }
}  // namespace

// Call it after the failure check, because the first use reads the phone's state.
RadioData& CRadioService::Copy(CCall& call) {
  if (!copy_) {
    copy_ = std::make_shared<RadioData>(Radio(call).data);
    copy_->Clear();
  }
  return *copy_;
}

HRESULT CRadioService::LoadSettings() {
  CCall call = Enter("RadioService.LoadSettings");
  if (call.Failed()) return call.Result();
  // Assigns into the existing object instead of replacing the pointer, so channel and set objects
  // handed out earlier see the loaded values.
  Copy(call) = Radio(call).data;
  return S_OK;
}

HRESULT CRadioService::SaveSettings() {
  CCall call = Enter("RadioService.SaveSettings");
  if (call.Failed()) return call.Result();
  // Replaces the phone's radio with no merge: without a LoadSettings or ClearSettings before it,
  // channels not created in the copy are gone from the phone.
  Radio(call).data = Copy(call);
  Radio(call).MarkPresent();
  return call.Changed();
}

HRESULT CRadioService::ClearSettings() {
  CCall call = Enter("RadioService.ClearSettings");
  if (call.Failed()) return call.Result();
  Radio(call).data.Clear();
  // Without this a later SaveSettings could bring the old channels back.
  Copy(call).Clear();
  Radio(call).MarkPresent();
  return call.Changed();
}

HRESULT CRadioService::GetChannelCount(SHORT* count) {
  CCall call = Enter("RadioService.GetChannelCount");
  return Answer(call, count, [&] { return ClampedCount(static_cast<LONG>(Copy(call).channels.size())); });
}

HRESULT CRadioService::GetChannelSetCount(SHORT* count) {
  CCall call = Enter("RadioService.GetChannelSetCount");
  return Answer(call, count, [&] { return ClampedCount(static_cast<LONG>(Copy(call).sets.size())); });
}

HRESULT CRadioService::GetChannel(SHORT position, IQclRadioChannel** channel) {
  CCall call = Enter("RadioService.GetChannel");
  if (!ClearOut(channel)) return E_POINTER;
  if (call.Failed()) return call.Result();
  const RadioData& copy = Copy(call);
  // The position counts along the list and is not the channel's index: with channels of index 4
  // and 9, position 1 gives the object for 9.
  if (position < 0 || static_cast<std::size_t>(position) >= copy.channels.size())
    return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  *channel = tsl::com::MakeObject<CRadioChannel>(copy_, copy.channels[static_cast<std::size_t>(position)].index).Detach();
  return S_OK;
}

HRESULT CRadioService::GetChannelSet(SHORT position, IQclRadioChannelSet** set) {
  CCall call = Enter("RadioService.GetChannelSet");
  if (!ClearOut(set)) return E_POINTER;
  if (call.Failed()) return call.Result();
  if (position < 0 || static_cast<std::size_t>(position) >= Copy(call).sets.size())
    return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  *set = tsl::com::MakeObject<CRadioChannelSet>(copy_, position).Detach();
  return S_OK;
}

HRESULT CRadioService::CreateChannel(IQclRadioChannel** channel) {
  CCall call = Enter("RadioService.CreateChannel");
  if (!ClearOut(channel)) return E_POINTER;
  if (call.Failed()) return call.Result();
  RadioData& copy = Copy(call);
  const SHORT index = copy.FreeIndex();
  if (index < 0) return call.Fail(kNoFreeIndex);
  // Joins the end of the list whatever its index: with 0 and 2 taken it gets index 1 and position
  // 2.
  copy.channels.push_back(RadioChannelData{index, {}, 0, false, false});
  *channel = tsl::com::MakeObject<CRadioChannel>(copy_, index).Detach();
  return S_OK;
}

}  // namespace tsl::qclsim
