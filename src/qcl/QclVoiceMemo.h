// The voice memo service, the memo object (created by its class identifier) and its details.
// The methods keep QCL's slot numbers (slot 3 is the first after IUnknown's three).
#pragma once

#include "platform/bstr.h"
#include "platform/guid.h"
#include "platform/types.h"
#include "platform/variant.h"
#include "qcl/QclServices.h"

// The memo list selector the service takes.
inline constexpr LONG QCL_VOICE_MEMO_LIST = 1;

// Adapter error numbers of the voice memo service.
inline constexpr LONG QCL_ERROR_VOICE_MEMOS_FULL = 6148;  // AddMemo: every identifier is taken
inline constexpr LONG QCL_ERROR_NO_SUCH_MEMO = 6156;      // no memo with that identifier

inline constexpr CLSID CLSID_QclVoiceMemo = ::tsl::com::MakeGuid("{F1EAD3FE-F0D5-4EFA-BB64-80D02FB25242}");

struct IQclVoiceMemo;
struct IQclVoiceMemoDetails;

struct IQclVoiceMemoService : IUnknown {
  // Stores a memo object of this service's kind as a new memo and tells its identifier.
  virtual HRESULT AddMemo(IQclVoiceMemo* memo, SHORT* id) = 0;              // slot 3
  virtual HRESULT GetMemo(SHORT id, IUnknown** memo) = 0;                   // slot 4; a copy
  virtual HRESULT DeleteMemo(LONG list, SHORT id) = 0;                      // slot 5
  virtual HRESULT GetAdapterError(LONG* error) = 0;                         // slot 6
  // A VARIANT holding a one-dimensional VT_I2 array of the memos' identifiers.
  virtual HRESULT ListMemos(LONG list, VARIANT* ids) = 0;                   // slot 7
};

struct IQclVoiceMemo : IUnknown {
  virtual HRESULT GetId(SHORT* id) = 0;                 // slot 3; 0 for a memo not yet stored
  virtual HRESULT GetAdapterError(LONG* error) = 0;     // slot 4
  // The memo's details; changes through them change the memo.
  virtual HRESULT GetDetails(IUnknown** details) = 0;   // slot 5
};
TSL_INTERFACE_ID(IQclVoiceMemo, "{51067BCA-21FC-443B-BD56-CBE931EEC8B0}")

struct IQclVoiceMemoDetails : IUnknown {
  // The recorded sound: a VARIANT holding a one-dimensional VT_UI1 array.
  virtual HRESULT GetSound(VARIANT* sound) = 0;               // slot 3
  virtual HRESULT PutSound(const VARIANT& sound) = 0;         // slot 4
  virtual HRESULT GetRecordTime(DATE* time) = 0;              // slot 5
  virtual HRESULT PutRecordTime(DATE time) = 0;               // slot 6
  virtual HRESULT GetAlarmStatus(VARIANT_BOOL* on) = 0;       // slot 7
  virtual HRESULT PutAlarmStatus(VARIANT_BOOL on) = 0;        // slot 8
  virtual HRESULT GetAlarmTime(DATE* time) = 0;               // slot 9
  virtual HRESULT PutAlarmTime(DATE time) = 0;                // slot 10
  virtual HRESULT GetTitle(BSTR* title) = 0;                  // slot 11
  virtual HRESULT PutTitle(const BSTR& title) = 0;            // slot 12
  virtual HRESULT GetAdapterError(LONG* error) = 0;           // slot 13
};
TSL_INTERFACE_ID(IQclVoiceMemoDetails, "{1A61F9F0-2C51-4F28-8563-714440DC3C2E}")
