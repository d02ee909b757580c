// A group of the memory tree (the phonebook, the calendar group, ease of use, the advanced and
// the fun functions): when chosen for a task it announces itself with a progress report of 0,
// then its children do the work.
#pragma once

#include "items/ObjectPhoneItem.h"

class CGroupPhoneItem : public CObjectPhoneItem {
 public:
  static const CRuntimeClass runtimeClass;
  static const PropertyMap propertyMap;
  const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
  const PropertyMap* GetPropertyMap() const override { return &propertyMap; }

  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;
};
