/*
 * Reads and changes the positions of one channel set inside the radio copy shared with the
 * service. The set is found by its number on each call, and Position does the bounds check for
 * both the reading and the writing side. Positions hold channel indexes as bytes, while the
 * interface speaks in SHORTs.
 */
#include "qclsim/RadioChannelSet.h"

#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "RadioChannelSet.GetIndex",
    "RadioChannelSet.GetCount",
    "RadioChannelSet.GetName",
    "RadioChannelSet.GetChannel",
    "RadioChannelSet.SetChannel",
};
}  // namespace

// The pointer leads into the set's vector, so it is good for the current call only; a later load
// can replace the vector.
BYTE* CRadioChannelSet::Position(CCall& call, SHORT position) {
  if (call.Failed()) return nullptr;
  std::vector<BYTE>& positions = Set().positions;
  if (position < 0 || static_cast<std::size_t>(position) >= positions.size()) {
    call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
    return nullptr;
  }
  return &positions[static_cast<std::size_t>(position)];
}

HRESULT CRadioChannelSet::GetIndex(SHORT* index) {
  CCall call = Enter("RadioChannelSet.GetIndex", Needs::Nothing);
  return Answer(call, index, [&] { return number_; });
}

HRESULT CRadioChannelSet::GetCount(SHORT* count) {
  CCall call = Enter("RadioChannelSet.GetCount", Needs::Nothing);
  // The count fits a SHORT because loading refuses a set with more than 0x7FFF positions, and a
  // clear keeps the size.
  return Answer(call, count, [&] { return static_cast<SHORT>(Set().positions.size()); });
}

HRESULT CRadioChannelSet::GetName(BSTR* name) {
  CCall call = Enter("RadioChannelSet.GetName", Needs::Nothing);
  return Answer(call, name, [&] { return BSTR(Set().name); });
}

HRESULT CRadioChannelSet::GetChannel(SHORT position, SHORT* index) {
  CCall call = Enter("RadioChannelSet.GetChannel", Needs::Nothing);
  const BYTE* at = Position(call, position);
  return Answer(call, index, [&] { return static_cast<SHORT>(*at); });
}

HRESULT CRadioChannelSet::SetChannel(SHORT position, SHORT index) {
  CCall call = Enter("RadioChannelSet.SetChannel", Needs::Nothing);
  BYTE* at = Position(call, position);
  if (at == nullptr) return call.Result();
  // The upper bound is itself allowed, since storing the empty mark is how a caller empties a
  // position.
  if (index < 0 || index > QCL_RADIO_EMPTY_POSITION) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  *at = static_cast<BYTE>(index);
  return S_OK;
}

}  // namespace tsl::qclsim
