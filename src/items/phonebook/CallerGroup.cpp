#include "items/phonebook/CallerGroup.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_CALLERGROUP_ID, "PIT_CALLERGROUP_ID", "callergroup_id", VT_I4, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CALLERGROUP_NAME, "PIT_CALLERGROUP_NAME", "callergroup_name", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CALLERGROUP_RINGINGTONE, "PIT_CALLERGROUP_RINGINGTONE", "callergroup_ringingtone", VT_I4, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CALLERGROUP_ICONACTIVE, "PIT_CALLERGROUP_ICONACTIVE", "callergroup_iconactive", VT_BOOL, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CALLERGROUP_DEFAULTNAME, "PIT_CALLERGROUP_DEFAULTNAME", "callergroup_default_name", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CALLERGROUP_ICON, "PIT_CALLERGROUP_ICON", "callergroup_icon", VT_ARRAY | VT_UI1, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CALLERGROUP_VIBRAID, "PIT_CALLERGROUP_VIBRAID", "callergroup_vibraid", VT_I4, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_CALLERGROUP_PHONETYPE, "PIT_CALLERGROUP_PHONETYPE", "callergroup_phonetype", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCallerGroup, CObjectPhoneItem, kRows)

void CCallerGroup::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }
