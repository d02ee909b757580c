// The engine's fixed identifiers and ProgIDs. They never change.
#pragma once

#include "platform/guid.h"
#include "platform/hresult.h"

inline constexpr GUID LIBID_QuendaTesselEngine = ::tsl::com::MakeGuid("{BEB29E2F-7BA7-4913-9D65-256E3EA04917}");
// ErrorReport.cpp looks up the ProgID registered for this class and puts it in each error object
// as the source.
inline constexpr CLSID CLSID_TSLEngine = ::tsl::com::MakeGuid("{0AA4980F-4300-4368-9A6F-C9E9536B2684}");
inline constexpr GUID GUID_TSLEngState = ::tsl::com::MakeGuid("{BA4B0F04-4AD5-4058-AFCD-E54F4FF9817E}");
inline constexpr GUID GUID_TSLEngItem = ::tsl::com::MakeGuid("{FCB8A02C-FF74-4FAF-9B94-095F6A2725B3}");

inline constexpr const char* kTSLEngineProgId = "Quenda.TSLEngine.1";
inline constexpr const char* kTSLEngineVersionIndependentProgId = "Quenda.TSLEngine";

// The component's own failures (facility ITF), with the texts their error objects carry.
inline constexpr HRESULT TSL_E_PHONE_NOT_ATTACHED = static_cast<HRESULT>(0x80040070u);
// The top bit makes FAILED true; below it stand facility 4 (ITF) and the code, here 0x71.
inline constexpr HRESULT TSL_E_NO_DATA = static_cast<HRESULT>(0x80040071u);
inline constexpr HRESULT TSL_E_NOT_ENGINE_ITEM = static_cast<HRESULT>(0x80040072u);
// OwnText in ErrorReport.cpp pairs these texts with the codes above, and they are used only when
// the system has no message for the code. A new code needs a case there too, or it gets the
// generic text.
inline constexpr const char* kTextPhoneNotAttached = "Phone was not attached.";
inline constexpr const char* kTextNoData = "There is no data in Engine's memory or file.";
inline constexpr const char* kTextNotEngineItem = "Phone item could not be converted to Engine item.";
