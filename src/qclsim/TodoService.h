// The to-do service with the entry and data objects it hands out. Entries are copies that
// answer without a phone; the phone changes when one is written.
#pragma once

#include <memory>

#include "qcl/QclTodo.h"
#include "qclsim/SimObject.h"
#include "qclsim/TodoSection.h"

namespace tsl::qclsim {

class CTodoService final : public CSimObject<IQclTodoService> {
 public:
  HRESULT GetCount(SHORT* count) override;
  HRESULT GetLocations(VARIANT* locations) override;
  HRESULT ReadEntry(LONG location, IQclTodoEntry** entry) override;
  HRESULT DeleteEntry(LONG reserved, LONG location) override;
  HRESULT CreateEntry(IQclTodoEntry** entry) override;
  HRESULT WriteEntry(IQclTodoEntry* entry, LONG* location) override;
  HRESULT GetAdapterError(LONG* error) override;
};

class CTodoEntry final : public CSimObject<IQclTodoEntry> {
 public:
  explicit CTodoEntry(const TodoEntryData& data = {}) : data_(std::make_shared<TodoEntryData>(data)) {}
  const TodoEntryData& Data() const { return *data_; }

  HRESULT GetType(LONG* type) override;
  HRESULT SetType(LONG type) override;
  HRESULT GetData(IQclTodoData** data) override;
  HRESULT GetAdapterError(LONG* error) override;

 private:
  std::shared_ptr<TodoEntryData> data_;  // shared with the data objects; guarded by the model lock
};

class CTodoData final : public CSimObject<IQclTodoData> {
 public:
  explicit CTodoData(std::shared_ptr<TodoEntryData> data) : data_(std::move(data)) {}

  HRESULT GetPriority(LONG* priority) override;
  HRESULT PutPriority(LONG priority) override;
  HRESULT GetText(BSTR* text) override;
  HRESULT PutText(const BSTR& text) override;
  HRESULT GetAdapterError(LONG* error) override;

 private:
  std::shared_ptr<TodoEntryData> data_;
};

}  // namespace tsl::qclsim
