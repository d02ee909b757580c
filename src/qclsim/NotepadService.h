// The notepad service, the notepad item (also created on its own by ProgID, as a note to
// add) and the note data object. Items are copies that answer without a phone.
#pragma once

#include <memory>

#include "qcl/QclNotepad.h"
#include "qclsim/NotepadSection.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CNotepadService final : public CSimObject<IQclNotepadService> {
 public:
  HRESULT GetLocations(LONG reserved, VARIANT* locations) override;
  HRESULT GetItem(LONG location, IQclNotepadItem** item) override;
  HRESULT AddItem(IQclNotepadItem* item, LONG* location) override;
  HRESULT DeleteAll(LONG reserved) override;
  HRESULT GetAdapterError(LONG* error) override;
};

class CNotepadItem final : public CSimObject<IQclNotepadItem> {
 public:
  explicit CNotepadItem(const NoteEntryData& data = {}) : data_(std::make_shared<NoteEntryData>(data)) {}
  // A new item made through the class factory: "NotepadItem.Create", so that creating one can fail.
  HRESULT FinalConstruct();
  const NoteEntryData& Data() const { return *data_; }

  HRESULT GetType(LONG* type) override;
  HRESULT SetType(LONG type) override;
  HRESULT GetData(IQclNoteData** data) override;
  HRESULT GetAdapterError(LONG* error) override;

 private:
  std::shared_ptr<NoteEntryData> data_;  // shared with the data objects; guarded by the model lock
};

class CNoteData final : public CSimObject<IQclNoteData> {
 public:
  explicit CNoteData(std::shared_ptr<NoteEntryData> data) : data_(std::move(data)) {}

  HRESULT GetText(BSTR* text) override;
  HRESULT PutText(const BSTR& text) override;
  HRESULT GetAdapterError(LONG* error) override;

 private:
  std::shared_ptr<NoteEntryData> data_;
};

}  // namespace tsl::qclsim
