/*
 * Holds one typed value of the tree together with the outcome of its last phone access. Init gives
 * the value the type of its row. The setters replace the value first and record the outcome after
 * that, so a store that throws leaves status and result as they were. The getters for numbers and
 * text return the stored value directly when its type matches and otherwise convert a copy,
 * throwing a COM error when the conversion fails.
 */
#include "items/PropertyPhoneItem.h"

#include <new>

#include "items/CsvFile.h"
#include "platform/comerror.h"

const CRuntimeClass CPropertyPhoneItem::runtimeClass{"CPropertyPhoneItem", RUNTIME_CLASS(CPhoneItem),
                                                     &CreatePhoneItem<CPropertyPhoneItem>};

namespace {

// Storing a value may need memory; below the COM boundary that failure is E_OUTOFMEMORY.
template <class Store>
void Storing(Store store) {
  try {
    store();
  } catch (const std::bad_alloc&) {
    _com_issue_error(E_OUTOFMEMORY);
  }
}

}  // namespace

void CPropertyPhoneItem::Dump(std::ostream& dc) const {
  CPhoneItem::Dump(dc);
  dc << "value of type " << value.Type() << '\n';
}

void CPropertyPhoneItem::Init(const PropertyDescriptor& row) {
  // The base Init sets the flag this tests, so the check must come first; without it a later call
  // would reset a value already stored.
  if (IsInitialized()) return;
  CPhoneItem::Init(row);
  const auto vt = static_cast<VARTYPE>(row.vt);
  if (vt == VT_BSTR) {
    value.AssignText(std::u16string_view());  // an empty text needs no memory
  } else {
    value.AssignTyped(vt);
  }
}

void CPropertyPhoneItem::SaveToCsv(CCsvFile& file) {
  file.WriteProperty(*this);
  SetStatus(ITEM_WRITTEN);
}

void CPropertyPhoneItem::SetLong(LONG v, int status, HRESULT result, int adapterError) {
  if (value.Type() == VT_BOOL) {
    // A flag stays a flag whatever number comes in: 5 is stored as VARIANT_TRUE, 0 as
    // VARIANT_FALSE.
    value.SetScalar<VARIANT_BOOL>(VT_BOOL, v ? VARIANT_TRUE : VARIANT_FALSE);
  } else if (value.Type() == VT_ERROR) {
    value.SetScalar<LONG>(VT_ERROR, v);
  } else {
    // Any other type becomes VT_I4, even that of a text or a short, so the stored type can come to
    // differ from the row's.
    value.SetScalar<LONG>(VT_I4, v);
  }
  SetResult(status, result, adapterError);
}

void CPropertyPhoneItem::SetShort(SHORT v, int status, HRESULT result, int adapterError) {
  if (value.Type() == VT_BOOL) {
    value.SetScalar<VARIANT_BOOL>(VT_BOOL, v ? VARIANT_TRUE : VARIANT_FALSE);
  } else {
    value.SetScalar<SHORT>(VT_I2, v);
  }
  SetResult(status, result, adapterError);
}

void CPropertyPhoneItem::SetDouble(double d, int status, HRESULT result, int adapterError) {
  // A date is held as a double too, so only its type tag needs keeping.
  value.SetScalar<double>(value.Type() == VT_DATE ? VT_DATE : VT_R8, d);
  SetResult(status, result, adapterError);
}

void CPropertyPhoneItem::SetString(const BSTR& s, int status, HRESULT result, int adapterError) {
  Storing([&] { value.AssignText(s); });
  SetResult(status, result, adapterError);
}

void CPropertyPhoneItem::SetText(std::u16string_view s, int status, HRESULT result, int adapterError) {
  Storing([&] { value.AssignText(s); });
  SetResult(status, result, adapterError);
}

void CPropertyPhoneItem::SetArray(const SAFEARRAY* a, VARTYPE vt, int status, HRESULT result, int adapterError) {
  std::unique_ptr<SAFEARRAY> copy;
  // The item owns its own copy of the array; a null array or a failed copy leaves the value
  // VT_EMPTY.
  if (a && SUCCEEDED(SafeArrayCopy(a, &copy)) && copy) {
    VARIANT array = VARIANT::Typed(vt);
    array.parray = std::move(copy);
    value.Assign(std::move(array));
  } else {
    value.AssignTyped(VT_EMPTY);
  }
  SetResult(status, result, adapterError);
}

void CPropertyPhoneItem::SetVariant(const VARIANT& v, int status, HRESULT result, int adapterError) {
  Storing([&] { value.Assign(v); });
  SetResult(status, result, adapterError);
}

void CPropertyPhoneItem::SetVariant(VARIANT&& v, int status, HRESULT result, int adapterError) {
  Storing([&] { value.Assign(std::move(v)); });
  SetResult(status, result, adapterError);
}

VARIANT CPropertyPhoneItem::Converted(VARTYPE vt) const {
  const VARIANT stored = GetVariant();
  VARIANT converted;
  if (const HRESULT hr = VariantChangeType(&converted, &stored, 0, vt); FAILED(hr)) _com_issue_error(hr);
  return converted;
}

VARIANT CPropertyPhoneItem::GetVariant() const {
  VARIANT copy;
  Storing([&] { copy = value.ToVariant(); });
  return copy;
}

LONG CPropertyPhoneItem::GetLong() const { return value.Type() == VT_I4 ? value.Scalar<LONG>() : Converted(VT_I4).lVal; }

SHORT CPropertyPhoneItem::GetShort() const {
  return value.Type() == VT_I2 ? value.Scalar<SHORT>() : Converted(VT_I2).iVal;
}

double CPropertyPhoneItem::GetDouble() const {
  return value.Type() == VT_R8 ? value.Scalar<double>() : Converted(VT_R8).dblVal;
}

BSTR CPropertyPhoneItem::GetString() const {
  BSTR text;
  // A failed conversion passes through Storing unchanged, as that catches only std::bad_alloc.
  Storing([&] { text = value.Type() == VT_BSTR ? value.Text() : Converted(VT_BSTR).bstrVal; });
  return text;
}

std::unique_ptr<SAFEARRAY> CPropertyPhoneItem::GetArray() const {
  std::unique_ptr<SAFEARRAY> copy;
  // Null comes back both when the value gives no array and when copying it fails.
  if (const SAFEARRAY* array = value.Array(); array && FAILED(SafeArrayCopy(array, &copy))) return nullptr;
  return copy;
}
