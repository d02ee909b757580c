// Property maps: the static table of a phone item class, one row per kind of child it may hold.
#pragma once

#include <climits>

#include "platform/types.h"

struct CRuntimeClass;

// The mark of a row whose child is an object item rather than a value.
inline constexpr DWORD VT_ITEM = 0x4000;
// maxCount of a list row: as many children as memory holds.
inline constexpr int kUnlimited = INT_MAX;

struct PropertyDescriptor {
  int pit;
  const char* pitName;
  const char* key;
  DWORD vt;
  int minCount;
  int maxCount;
  const CRuntimeClass* runtimeClass;
  BYTE identity;

  bool IsFixed() const noexcept { return minCount == maxCount; }
};

// The rows of a map, written with the PIT constant: its name text is the constant's own
// spelling, which backup files carry. A value row's child holds one value of type vt; an object
// row's child is an item of class cls; the phone's identity rows are fixed values with the flag.
#define VALUE_ROW(pit, key, vt, minCount, maxCount) \
  PropertyDescriptor { pit, #pit, key, vt, minCount, maxCount, RUNTIME_CLASS(CPropertyPhoneItem), 0 }
#define OBJECT_ROW(pit, key, cls, minCount, maxCount) \
  PropertyDescriptor { pit, #pit, key, VT_ITEM, minCount, maxCount, RUNTIME_CLASS(cls), 0 }
#define IDENTITY_ROW(pit, key, vt) \
  PropertyDescriptor { pit, #pit, key, vt, 1, 1, RUNTIME_CLASS(CPropertyPhoneItem), 1 }

// The row that ends every table.
inline constexpr PropertyDescriptor kEndOfMap{-1, "", "", 0, 0, 0, nullptr, 0};

struct PropertyMap {
  constexpr PropertyMap(const PropertyMap* base, const PropertyDescriptor* ownRows) noexcept
      : baseMap(base), rows(ownRows), hasMandatoryRows(AnyMandatory(ownRows)) {}

  const PropertyMap* baseMap;
  const PropertyDescriptor* rows;  // ends with a row whose pit is -1
  // Whether an own row holds children from the start: most records have none to create.
  bool hasMandatoryRows;

  // The own row for pit, or null.
  const PropertyDescriptor* FindRow(int pit) const noexcept {
    for (const PropertyDescriptor* row = rows; row->pit != -1; ++row)
      if (row->pit == pit) return row;
    return nullptr;
  }

 private:
  static constexpr bool AnyMandatory(const PropertyDescriptor* row) noexcept {
    for (; row->pit != -1; ++row)
      if (row->minCount > 0) return true;
    return false;
  }
};
