/*
 * Keeps an icon's bytes and format in the object itself, so the size, byte and format calls enter
 * with Needs::Nothing and work on icon_ alone. SetByte builds the image byte by byte and grows the
 * buffer, which GetSize and GetByte then see. SetFormat is independent of this: width and height
 * are not compared with the number of bytes.
 */
#include "qclsim/Icon.h"

#include "qclsim/OperationTable.h"

namespace tsl::qclsim {

namespace {
const COperationTable kOperations{
    "Icon.GetSize",
    "Icon.GetByte",
    "Icon.SetByte",
    "Icon.SetFormat",
    "Icon.GetAdapterError",
};
}  // namespace

namespace {

// Icons are small images; an index this far out is a caller's mistake, not a bigger icon.
constexpr LONG kMaxIconBytes = 0x10000;

}  // namespace

HRESULT CIcon::GetSize(LONG* size) {
  CCall call = Enter("Icon.GetSize", Needs::Nothing);
  return Answer(call, size, [&] { return static_cast<LONG>(icon_.bytes.size()); });
}

HRESULT CIcon::GetByte(LONG index, BYTE* value) {
  CCall call = Enter("Icon.GetByte", Needs::Nothing);
  // The lambda below indexes without a check, so a bad index has to fail the call first. A call
  // that has failed already keeps its own error.
  if (!call.Failed() && (index < 0 || index >= static_cast<LONG>(icon_.bytes.size()))) {
    call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  }
  return Answer(call, value, [&] { return icon_.bytes[static_cast<std::size_t>(index)]; });
}

HRESULT CIcon::SetByte(LONG index, BYTE value) {
  CCall call = Enter("Icon.SetByte", Needs::Nothing);
  if (call.Failed()) return call.Result();
  // The highest index taken is 0xFFFF, which bounds the resize below at 65536 bytes.
  if (index < 0 || index >= kMaxIconBytes) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  const auto at = static_cast<std::size_t>(index);
  // Gaps are filled with zeros: with 2 bytes held, writing index 5 makes the size 6 and leaves
  // bytes 2 to 4 zero.
  if (at >= icon_.bytes.size()) icon_.bytes.resize(at + 1, 0);
  icon_.bytes[at] = value;
  return S_OK;
}

HRESULT CIcon::SetFormat(LONG layout, LONG options, LONG width, LONG height) {
  CCall call = Enter("Icon.SetFormat", Needs::Nothing);
  if (call.Failed()) return call.Result();
  if (width <= 0 || height <= 0) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  icon_.format = {layout, options, width, height};
  return S_OK;
}

HRESULT CIcon::GetAdapterError(LONG* error) { return AdapterError("Icon.GetAdapterError", error); }

}  // namespace tsl::qclsim
