// Base of every item of the memory tree: the row it was created for and what last happened to it.
#pragma once

#include "items/CsvItem.h"
#include "items/PropertyMap.h"
#include "items/RuntimeClass.h"
#include "platform/hresult.h"

enum ItemStatus { ITEM_NEW = 0, ITEM_FAILED = 1, ITEM_READ = 2, ITEM_WRITTEN = 4 };

class CPhoneItem : public CObject, public ICsvItem {
 public:
  static const CRuntimeClass runtimeClass;
  const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
  void Dump(std::ostream& dc) const override;

  // Binds the item to its row; only the first call has an effect.
  virtual void Init(const PropertyDescriptor& row);

  void LoadFromCsv(CCsvFile&) override {}
  void SaveToCsv(CCsvFile&) override {}

  const PropertyDescriptor* GetDescriptor() const noexcept { return descriptor; }
  int GetPit() const noexcept { return pit; }
  int GetStatus() const noexcept { return status; }
  void SetStatus(int value) noexcept { status = value; }
  HRESULT GetLastResult() const noexcept { return lastResult; }
  int GetAdapterError() const noexcept { return adapterError; }
  // The outcome of a phone access of this item.
  void SetResult(int newStatus, HRESULT result, int error) noexcept {
    status = newStatus;
    lastResult = result;
    adapterError = error;
  }
  bool IsInitialized() const noexcept { return initialized; }

 private:
  const PropertyDescriptor* descriptor = nullptr;
  int pit = -1;
  int status = ITEM_NEW;
  HRESULT lastResult = S_OK;
  int adapterError = -1;
  bool initialized = false;
};
