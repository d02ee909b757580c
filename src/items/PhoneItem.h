// Base of every item of the memory tree: the row it was created for and what last happened to it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "items/CsvItem.h"
#include "items/ItemPool.h"
#include "items/PropertyMap.h"
#include "items/RuntimeClass.h"
#include "platform/hresult.h"

enum ItemStatus { ITEM_NEW = 0, ITEM_FAILED = 1, ITEM_READ = 2, ITEM_WRITTEN = 4 };

class CPhoneItem : public CObject, public ICsvItem {
 public:
  static const CRuntimeClass runtimeClass;
  const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
  void Dump(std::ostream& dc) const override;

  // Trees hold items by the hundred thousand: they come from the item pool.
  static void* operator new(std::size_t size) { return CItemPool::Allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { CItemPool::Free(block, size); }

  // Binds the item to its row; only the first call has an effect.
  virtual void Init(const PropertyDescriptor& row);

  void LoadFromCsv(CCsvFile&) override {}
  void SaveToCsv(CCsvFile&) override {}

  const PropertyDescriptor* GetDescriptor() const noexcept { return descriptor; }
  int GetPit() const noexcept { return descriptor ? descriptor->pit : -1; }
  int GetStatus() const noexcept { return status; }
  void SetStatus(int value) noexcept { status = static_cast<std::uint8_t>(value); }
  HRESULT GetLastResult() const noexcept { return lastResult; }
  int GetAdapterError() const noexcept { return adapterError; }
  // The outcome of a phone access of this item.
  void SetResult(int newStatus, HRESULT result, int error) noexcept {
    status = static_cast<std::uint8_t>(newStatus);
    lastResult = result;
    adapterError = error;
  }
  bool IsInitialized() const noexcept { return initialized; }

 private:
  // Packed so that a value item with its compact value fits in 64 bytes.
  const PropertyDescriptor* descriptor = nullptr;
  HRESULT lastResult = S_OK;
  int adapterError = -1;
  std::uint8_t status = ITEM_NEW;  // an ItemStatus
  bool initialized = false;
};
