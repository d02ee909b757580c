// Run-time class records: each item class names itself and its base and, when a property map
// row may create it, carries a factory for a default-constructed instance.
#pragma once

#include <memory>
#include <ostream>

class CPhoneItem;
struct PropertyMap;

struct CRuntimeClass {
  const char* className;
  const CRuntimeClass* baseClass;
  std::unique_ptr<CPhoneItem> (*factory)();  // null: the class is not created from a row
  // The rows of the class's instances, for a class that holds children; null when unknown.
  const PropertyMap* propertyMap = nullptr;

  // A new default-constructed instance; null when the class has no factory.
  std::unique_ptr<CPhoneItem> CreateObject() const;
  // Inline: walks over a large collection ask it once for every child.
  bool IsDerivedFrom(const CRuntimeClass* base) const noexcept {
    for (const CRuntimeClass* cls = this; cls; cls = cls->baseClass)
      if (cls == base) return true;
    return false;
  }
};

#define RUNTIME_CLASS(cls) (&cls::runtimeClass)

template <class T>
std::unique_ptr<CPhoneItem> CreatePhoneItem() {
  return std::make_unique<T>();
}

// Root of the item classes: the run-time class test and diagnostics.
class CObject {
 public:
  static const CRuntimeClass runtimeClass;

  virtual const CRuntimeClass* GetRuntimeClass() const { return &runtimeClass; }
  virtual ~CObject() = default;
  virtual void AssertValid() const {}
  virtual void Dump(std::ostream& dc) const;

  bool IsKindOf(const CRuntimeClass* cls) const noexcept { return GetRuntimeClass()->IsDerivedFrom(cls); }
};

// In the body of a phone item class that has its own property map.
#define DECLARE_PHONE_ITEM(cls)                                                        \
 public:                                                                               \
  static const CRuntimeClass runtimeClass;                                             \
  static const PropertyMap propertyMap;                                                \
  const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }      \
  const PropertyMap* GetPropertyMap() const override { return &propertyMap; }

// In the source of such a class, after its rows: the record (with a factory) and the map.
#define IMPLEMENT_PHONE_ITEM(cls, base, rows)                                              \
  const CRuntimeClass cls::runtimeClass{#cls, RUNTIME_CLASS(base), &CreatePhoneItem<cls>, &cls::propertyMap}; \
  const PropertyMap cls::propertyMap{&base::propertyMap, rows};
