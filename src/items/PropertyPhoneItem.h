// A leaf of the memory tree: one value, with the type its row gives it until a setter changes it.
#pragma once

#include <memory>
#include <string_view>

#include "items/CompactValue.h"
#include "items/PhoneItem.h"
#include "platform/variant.h"

class CPropertyPhoneItem : public CPhoneItem {
 public:
  static const CRuntimeClass runtimeClass;
  const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
  void Dump(std::ostream& dc) const override;

  // Binds the item to its row and gives the value the row's type: an empty text for VT_BSTR,
  // otherwise the type tag over zeroed data.
  void Init(const PropertyDescriptor& row) override;
  void SaveToCsv(CCsvFile& file) override;

  // Each setter stores the value with the outcome of the access that produced it; a read from the
  // phone or a file passes (value, ITEM_READ, S_OK, -1).
  void SetLong(LONG v, int status, HRESULT result, int adapterError);
  void SetShort(SHORT v, int status, HRESULT result, int adapterError);
  void SetDouble(double d, int status, HRESULT result, int adapterError);
  void SetString(const BSTR& s, int status, HRESULT result, int adapterError);
  // A text straight from its characters, as a backup file's line holds them.
  void SetText(std::u16string_view s, int status, HRESULT result, int adapterError);
  // A copy of the array with type vt; VT_EMPTY when it cannot be copied.
  void SetArray(const SAFEARRAY* a, VARTYPE vt, int status, HRESULT result, int adapterError);
  void SetVariant(const VARIANT& v, int status, HRESULT result, int adapterError);
  void SetVariant(VARIANT&& v, int status, HRESULT result, int adapterError);

  // Getters convert other types by the OLE Automation rules; a failed conversion throws _com_error.
  LONG GetLong() const;
  SHORT GetShort() const;
  double GetDouble() const;
  BSTR GetString() const;
  // A copy of the array; null when the value holds none or it cannot be copied.
  std::unique_ptr<SAFEARRAY> GetArray() const;
  // A copy of the value: the tree keeps it in a compact form of its own.
  VARIANT GetVariant() const;
  VARTYPE GetType() const noexcept { return value.Type(); }
  // The value in place, for a writer that formats it without a copy.
  const CCompactValue& GetStoredValue() const noexcept { return value; }

 private:
  VARIANT Converted(VARTYPE vt) const;

  CCompactValue value;
};

// A value just read from the phone: stored as read, with no failure and no adapter error.
inline void SetRead(CPropertyPhoneItem& item, LONG v) { item.SetLong(v, ITEM_READ, S_OK, -1); }
inline void SetRead(CPropertyPhoneItem& item, SHORT v) { item.SetShort(v, ITEM_READ, S_OK, -1); }
inline void SetRead(CPropertyPhoneItem& item, double v) { item.SetDouble(v, ITEM_READ, S_OK, -1); }
inline void SetRead(CPropertyPhoneItem& item, const BSTR& v) { item.SetString(v, ITEM_READ, S_OK, -1); }
inline void SetRead(CPropertyPhoneItem& item, const SAFEARRAY* v, VARTYPE vt) { item.SetArray(v, vt, ITEM_READ, S_OK, -1); }
