/*
 * Answers from the copy of the tone taken at construction; the getters enter with Needs::Nothing,
 * so a tone stays readable after the phone is gone.
 */
#include "qclsim/Tone.h"

#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "Tone.GetToneId",
    "Tone.GetToneFlag",
    "Tone.GetAdapterError",
};
}  // namespace

HRESULT CTone::GetToneId(SHORT* id) {
  CCall call = Enter("Tone.GetToneId", Needs::Nothing);
  return Answer(call, id, [&] { return tone_.id; });
}

HRESULT CTone::GetToneFlag(SHORT* flag) {
  CCall call = Enter("Tone.GetToneFlag", Needs::Nothing);
  return Answer(call, flag, [&] { return tone_.flag; });
}

HRESULT CTone::GetAdapterError(LONG* error) { return AdapterError("Tone.GetAdapterError", error); }

}  // namespace tsl::qclsim
