// Error objects: the rich description of a failure that travels beside an HRESULT. Each
// thread has at most one current error object.
#pragma once

#include "platform/bstr.h"
#include "platform/guid.h"
#include "platform/unknown.h"

struct IErrorInfo : IUnknown {
  virtual HRESULT GetGUID(GUID* guid) = 0;
  virtual HRESULT GetSource(BSTR* source) = 0;
  virtual HRESULT GetDescription(BSTR* description) = 0;
  virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
  virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;
};
TSL_INTERFACE_ID(IErrorInfo, "{1CF2B120-547D-101B-8E65-08002B2BD119}")

// Texts are null-terminated UTF-16; a null pointer sets the null text.
struct ICreateErrorInfo : IUnknown {
  virtual HRESULT SetGUID(REFGUID guid) = 0;
  virtual HRESULT SetSource(const char16_t* source) = 0;
  virtual HRESULT SetDescription(const char16_t* description) = 0;
  virtual HRESULT SetHelpFile(const char16_t* helpFile) = 0;
  virtual HRESULT SetHelpContext(DWORD helpContext) = 0;
};
TSL_INTERFACE_ID(ICreateErrorInfo, "{22F03340-547D-101B-8E65-08002B2BD119}")

// S_OK when the object's methods of that interface leave error objects, else S_FALSE.
struct ISupportErrorInfo : IUnknown {
  virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;
};
TSL_INTERFACE_ID(ISupportErrorInfo, "{DF0B3D60-548F-101B-8E65-08002B2BD119}")

// A new, empty error object; the same object answers IErrorInfo. Safe to use from several
// threads.
HRESULT CreateErrorInfo(ICreateErrorInfo** errorInfo);

// Makes errorInfo (null clears) the calling thread's current error object. reserved is 0.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* errorInfo);

// Hands the calling thread's current error object over to the caller and clears it; S_FALSE
// and a null pointer when there is none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** errorInfo);
