// The notepad service, the notepad item (created by ProgID) and its data object.
#pragma once

#include "platform/bstr.h"
#include "platform/guid.h"
#include "platform/types.h"
#include "platform/variant.h"
#include "qcl/QclServices.h"

// Type 0 is a text note; notes of other types carry no text.
inline constexpr LONG QCL_NOTE_TYPE_TEXT = 0;

// Adapter error numbers of the notepad service.
inline constexpr LONG QCL_ERROR_NOTEPAD_FULL = 6148;   // AddItem: no free location
inline constexpr LONG QCL_ERROR_NO_SUCH_NOTE = 6156;   // GetItem: no note at that location

inline constexpr char kQclNotepadItemProgId[] = "QuendaCL.NotepadItem";
inline constexpr CLSID CLSID_QclNotepadItem = ::tsl::com::MakeGuid("{3BECA757-2829-4A6E-B5B3-C6E5ACA19061}");

struct IQclNotepadItem;
struct IQclNoteData;

struct IQclNotepadService : IUnknown {
  // A one-dimensional VT_I4 array of the locations of every note; reserved is 0.
  virtual HRESULT GetLocations(LONG reserved, VARIANT* locations) = 0;
  virtual HRESULT GetItem(LONG location, IQclNotepadItem** item) = 0;  // a copy of the note
  // Stores a new note (an item of this service's kind) and tells its location; a full
  // notepad refuses.
  virtual HRESULT AddItem(IQclNotepadItem* item, LONG* location) = 0;
  virtual HRESULT DeleteAll(LONG reserved) = 0;  // reserved is 0
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};

struct IQclNotepadItem : IUnknown {
  virtual HRESULT GetType(LONG* type) = 0;
  virtual HRESULT SetType(LONG type) = 0;
  // The note's fields; changes through it change the item.
  virtual HRESULT GetData(IQclNoteData** data) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclNotepadItem, "{A563C0AE-F585-45F3-935B-84848F21F178}")

struct IQclNoteData : IUnknown {
  virtual HRESULT GetText(BSTR* text) = 0;
  virtual HRESULT PutText(const BSTR& text) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclNoteData, "{DE7ABA05-7656-4092-ADCF-131E3DD10D12}")
