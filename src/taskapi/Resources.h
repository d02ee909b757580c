// The component's string resources.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

inline constexpr UINT IDS_PROJNAME = 100;            // "TSLENG"
inline constexpr UINT IDS_SUPPORT_KEY = 101;         // the per-model support key under HKEY_LOCAL_MACHINE
inline constexpr UINT IDS_USES_QCL_CALENDAR = 102;   // "UsesQclCal"
inline constexpr UINT IDS_WAP_BEARERS = 103;         // "WAPBearers"

// The class library's CString::LoadString: false (and out unchanged) for an unknown id.
bool LoadResourceString(UINT id, CString& out);
