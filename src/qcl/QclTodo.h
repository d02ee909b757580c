// The to-do service and the entry and data objects it hands out.
#pragma once

#include "platform/bstr.h"
#include "platform/types.h"
#include "platform/variant.h"
#include "qcl/QclServices.h"

// The entry type of a to-do; the phone may keep entries of other types in the same list.
inline constexpr LONG QCL_TODO_TYPE_TODO = 0;

// Adapter error numbers of the to-do service.
inline constexpr LONG QCL_ERROR_TODO_FULL = 6148;      // WriteEntry: no free location
inline constexpr LONG QCL_ERROR_TODO_NO_ENTRY = 6156;  // no entry at that location

struct IQclTodoEntry;
struct IQclTodoData;

struct IQclTodoService : IUnknown {
  virtual HRESULT GetCount(SHORT* count) = 0;  // entries of every type
  // A one-dimensional VT_I4 array of the locations of every entry, in the phone's order.
  virtual HRESULT GetLocations(VARIANT* locations) = 0;
  virtual HRESULT ReadEntry(LONG location, IQclTodoEntry** entry) = 0;  // a copy of the entry
  virtual HRESULT DeleteEntry(LONG reserved, LONG location) = 0;        // reserved is 0
  virtual HRESULT CreateEntry(IQclTodoEntry** entry) = 0;               // new, empty, type 0
  // Stores a new entry at the lowest free location and tells it; a full list refuses.
  virtual HRESULT WriteEntry(IQclTodoEntry* entry, LONG* location) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};

struct IQclTodoEntry : IUnknown {
  virtual HRESULT GetType(LONG* type) = 0;
  virtual HRESULT SetType(LONG type) = 0;
  // The entry's fields; changes through it change the entry.
  virtual HRESULT GetData(IQclTodoData** data) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclTodoEntry, "{76808297-BDB6-47DC-B2BD-228616744E93}")

struct IQclTodoData : IUnknown {
  virtual HRESULT GetPriority(LONG* priority) = 0;
  virtual HRESULT PutPriority(LONG priority) = 0;
  virtual HRESULT GetText(BSTR* text) = 0;
  virtual HRESULT PutText(const BSTR& text) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclTodoData, "{6CA13CBD-09FB-4EAA-87CE-D24E33364CB1}")
