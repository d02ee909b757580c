// The root of the memory tree: the identity of the phone the memory came from and the seven
// top-level groups. The engine creates it with its constructor (it has no factory).
#pragma once

#include "items/ObjectPhoneItem.h"
#include "items/Pits.h"
#include "platform/cstring.h"

class CPhone : public CObjectPhoneItem {
 public:
  static const CRuntimeClass runtimeClass;
  static const PropertyMap propertyMap;
  // The row the root is bound to; no map contains it.
  static const PropertyDescriptor phoneRow;
  const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
  const PropertyMap* GetPropertyMap() const override { return &propertyMap; }

  CPhone();

  // Reads the IMEI and the product code into memory whatever is selected, then counts the groups.
  void CountReadWork(CTaskContext& ctx) override;

  // The product code in memory (the text of the PIT_PHONE_PRODUCT child); empty when none.
  CString GetProductCode() const;
};
