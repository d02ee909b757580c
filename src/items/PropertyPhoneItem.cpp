#include "items/PropertyPhoneItem.h"

#include <new>

#include "items/CsvFile.h"
#include "platform/comerror.h"

const CRuntimeClass CPropertyPhoneItem::runtimeClass{"CPropertyPhoneItem", RUNTIME_CLASS(CPhoneItem),
                                                     &CreatePhoneItem<CPropertyPhoneItem>};

void CPropertyPhoneItem::Dump(std::ostream& dc) const {
  CPhoneItem::Dump(dc);
  dc << "value of type " << value.vt << '\n';
}

void CPropertyPhoneItem::Init(const PropertyDescriptor& row) {
  if (IsInitialized()) return;
  CPhoneItem::Init(row);
  const auto vt = static_cast<VARTYPE>(row.vt);
  value = vt == VT_BSTR ? VARIANT(BSTR(u"")) : VARIANT::Typed(vt);
}

void CPropertyPhoneItem::SaveToCsv(CCsvFile& file) {
  file.WriteProperty(*this);
  SetStatus(ITEM_WRITTEN);
}

void CPropertyPhoneItem::SetLong(LONG v, int status, HRESULT result, int adapterError) {
  if (value.vt == VT_BOOL) {
    value.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (value.vt == VT_I4 || value.vt == VT_ERROR) {
    value.lVal = v;
  } else {
    value = VARIANT(v);
  }
  SetResult(status, result, adapterError);
}

void CPropertyPhoneItem::SetShort(SHORT v, int status, HRESULT result, int adapterError) {
  if (value.vt == VT_I2) {
    value.iVal = v;
  } else if (value.vt == VT_BOOL) {
    value.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  } else {
    value = VARIANT(v);
  }
  SetResult(status, result, adapterError);
}

void CPropertyPhoneItem::SetDouble(double d, int status, HRESULT result, int adapterError) {
  if (value.vt == VT_R8) {
    value.dblVal = d;
  } else if (value.vt == VT_DATE) {
    value.date = d;
  } else {
    value = VARIANT(d);
  }
  SetResult(status, result, adapterError);
}

void CPropertyPhoneItem::SetString(const BSTR& s, int status, HRESULT result, int adapterError) {
  try {
    value = VARIANT(s);
  } catch (const std::bad_alloc&) {
    _com_issue_error(E_OUTOFMEMORY);
  }
  SetResult(status, result, adapterError);
}

void CPropertyPhoneItem::SetArray(const SAFEARRAY* a, VARTYPE vt, int status, HRESULT result, int adapterError) {
  std::unique_ptr<SAFEARRAY> copy;
  if (a && SUCCEEDED(SafeArrayCopy(a, &copy)) && copy) {
    value = VARIANT::Typed(vt);
    value.parray = std::move(copy);
  } else {
    value = VARIANT();
  }
  SetResult(status, result, adapterError);
}

void CPropertyPhoneItem::SetVariant(const VARIANT& v, int status, HRESULT result, int adapterError) {
  if (const HRESULT hr = VariantCopy(&value, &v); FAILED(hr)) _com_issue_error(hr);
  SetResult(status, result, adapterError);
}

void CPropertyPhoneItem::SetVariant(VARIANT&& v, int status, HRESULT result, int adapterError) {
  value = std::move(v);
  SetResult(status, result, adapterError);
}

VARIANT CPropertyPhoneItem::Converted(VARTYPE vt) const {
  VARIANT converted;
  if (const HRESULT hr = VariantChangeType(&converted, &value, 0, vt); FAILED(hr)) _com_issue_error(hr);
  return converted;
}

LONG CPropertyPhoneItem::GetLong() const { return value.vt == VT_I4 ? value.lVal : Converted(VT_I4).lVal; }

SHORT CPropertyPhoneItem::GetShort() const { return value.vt == VT_I2 ? value.iVal : Converted(VT_I2).iVal; }

double CPropertyPhoneItem::GetDouble() const { return value.vt == VT_R8 ? value.dblVal : Converted(VT_R8).dblVal; }

BSTR CPropertyPhoneItem::GetString() const {
  try {
    return value.vt == VT_BSTR ? value.bstrVal : Converted(VT_BSTR).bstrVal;
  } catch (const std::bad_alloc&) {
    _com_issue_error(E_OUTOFMEMORY);
  }
}

std::unique_ptr<SAFEARRAY> CPropertyPhoneItem::GetArray() const {
  std::unique_ptr<SAFEARRAY> copy;
  if ((value.vt & VT_ARRAY) && value.parray && FAILED(SafeArrayCopy(value.parray.get(), &copy))) return nullptr;
  return copy;
}
