#include "items/settings/SMSTDMAParameters.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_SMSTDMA_NAME, "smstdmasettings_name", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_SMSTDMA_PRIVACY, "smstdma_privacy", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_SMSTDMA_URGENCY, "smstdma_urgency", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_SMSTDMA_UPDATESTATUS, "smstdma_updatestatus", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_SMSTDMA_AKCREQ, "smstdma_akcreq", VT_I4, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CSMSTDMAParameters, CObjectPhoneItem, kRows)

void CSMSTDMAParameters::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }
