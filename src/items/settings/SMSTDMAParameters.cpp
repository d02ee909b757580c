#include "items/settings/SMSTDMAParameters.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    {PIT_SMSTDMA_NAME, "PIT_SMSTDMA_NAME", "smstdmasettings_name", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_SMSTDMA_PRIVACY, "PIT_SMSTDMA_PRIVACY", "smstdma_privacy", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_SMSTDMA_URGENCY, "PIT_SMSTDMA_URGENCY", "smstdma_urgency", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_SMSTDMA_UPDATESTATUS, "PIT_SMSTDMA_UPDATESTATUS", "smstdma_updatestatus", VT_BSTR, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    {PIT_SMSTDMA_AKCREQ, "PIT_SMSTDMA_AKCREQ", "smstdma_akcreq", VT_I4, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0},
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CSMSTDMAParameters, CObjectPhoneItem, kRows)

void CSMSTDMAParameters::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }
