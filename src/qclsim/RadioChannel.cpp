/*
 * Reads and changes one radio channel inside a radio copy that this object shares with the service
 * that made it. Each getter or setter only supplies an operation name and a small function; Read
 * and Write open the call, find the channel through Channel and apply the function to it. A change
 * is visible at once to the other holders of the copy, but reaches the phone only when the service
 * saves.
 */
#include "qclsim/RadioChannel.h"

#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "RadioChannel.GetIndex",
    "RadioChannel.GetName",
    "RadioChannel.SetName",
    "RadioChannel.GetFrequency",
    "RadioChannel.SetFrequency",
    "RadioChannel.GetStereo",
    "RadioChannel.GetRds",
};

VARIANT_BOOL Flag(bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; }
}  // namespace

// Searches again on each call and keeps no pointer between calls: the channels lie in a vector,
// which may move them when one is added and loses them on a clear.
RadioChannelData* CRadioChannel::Channel(CCall& call) {
  if (call.Failed()) return nullptr;
  RadioChannelData* channel = copy_->FindChannel(index_);
  if (channel == nullptr) call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  return channel;
}

template <class T, class Get>
HRESULT CRadioChannel::Read(std::string_view operation, T* out, Get get) {
  CCall call = Enter(operation, Needs::Nothing);
  RadioChannelData* channel = Channel(call);
  // The function dereferences the channel, so it may run only for a call that has not failed.
  // Channel keeps to this by failing the call whenever it returns null.
  return Answer(call, out, [&] { return get(*channel); });
}

template <class Put>
HRESULT CRadioChannel::Write(std::string_view operation, Put put) {
  CCall call = Enter(operation, Needs::Nothing);
  RadioChannelData* channel = Channel(call);
  if (channel == nullptr) return call.Result();
  put(*channel);
  return S_OK;
}

HRESULT CRadioChannel::GetIndex(SHORT* index) {
  return Read("RadioChannel.GetIndex", index, [](const RadioChannelData& c) { return c.index; });
}

HRESULT CRadioChannel::GetName(BSTR* name) {
  return Read("RadioChannel.GetName", name, [](const RadioChannelData& c) { return BSTR(c.name); });
}

HRESULT CRadioChannel::SetName(const BSTR& name) {
  return Write("RadioChannel.SetName", [&](RadioChannelData& c) { c.name = name.str(); });
}

HRESULT CRadioChannel::GetFrequency(float* frequency) {
  return Read("RadioChannel.GetFrequency", frequency, [](const RadioChannelData& c) { return c.frequency; });
}

HRESULT CRadioChannel::SetFrequency(float frequency) {
  return Write("RadioChannel.SetFrequency", [&](RadioChannelData& c) { c.frequency = frequency; });
}

HRESULT CRadioChannel::GetStereo(VARIANT_BOOL* stereo) {
  return Read("RadioChannel.GetStereo", stereo, [](const RadioChannelData& c) { return Flag(c.stereo); });
}

HRESULT CRadioChannel::GetRds(VARIANT_BOOL* rds) {
  return Read("RadioChannel.GetRds", rds, [](const RadioChannelData& c) { return Flag(c.rds); });
}

}  // namespace tsl::qclsim
