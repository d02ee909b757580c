/*
 * Answers a string id with a literal chosen by a switch, so the lookup depends on no file or
 * module.
 */
#include "taskapi/Resources.h"

bool LoadResourceString(UINT id, CString& out) {
  switch (id) {
    case IDS_PROJNAME: out = "TSLENG"; return true;
    case IDS_SUPPORT_KEY: out = "Software\\Quenda\\Quenda Zorvane\\Engine\\Support"; return true;
    case IDS_USES_QCL_CALENDAR: out = "UsesQclCal"; return true;
    case IDS_WAP_BEARERS: out = "WAPBearers"; return true;
    default: return false;
  }
}
