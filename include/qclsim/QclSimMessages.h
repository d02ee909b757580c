// The simulated phone's raw view of its message objects, for tests and tools that build or
// inspect a message by hand: a message object and a legacy message object both answer
// IQclSimMessageData with their data in the phone image's form (data/phones/SCHEMA.md). A
// legacy message object, which a phone only hands out, can be made empty by its class
// identifier here and filled through SetData.
//
// This header uses the platform's headers only.
#pragma once

#include "platform/bstr.h"
#include "platform/guid.h"
#include "platform/unknown.h"

struct IQclSimMessageData : IUnknown {
  virtual HRESULT GetData(BSTR* json) = 0;
  // A text that is not such a message is refused with E_INVALIDARG; the object stays as it was.
  virtual HRESULT SetData(const BSTR& json) = 0;
};
TSL_INTERFACE_ID(IQclSimMessageData, "{EC2ECBB9-61AB-48CB-A092-8CAB6F1C86ED}")

inline constexpr CLSID CLSID_QclSimLegacyMessage = ::tsl::com::MakeGuid("{19F153E7-FDD6-406A-9C9A-ADF5F6AF4AA7}");
