/*
 * Moves one TDMA parameter set between a set object of the phone and the item's child values.
 * Reading asks the set object for each value and adds a child for every answer; writing walks the
 * children the item has and puts the chosen ones back. One table of getters and setters drives the
 * numeric values in both directions, so both must agree with its rows.
 */
#include "items/settings/SMSTDMAParameters.h"

#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "qcl/QclSmsSettings.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_SMSTDMA_NAME, "smstdmasettings_name", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_SMSTDMA_PRIVACY, "smstdma_privacy", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_SMSTDMA_URGENCY, "smstdma_urgency", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_SMSTDMA_UPDATESTATUS, "smstdma_updatestatus", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_SMSTDMA_AKCREQ, "smstdma_akcreq", VT_I4, 0, 1),
    kEndOfMap,
};

// Privacy, urgency and update status are text rows, but the phone exchanges them as numbers:
// they are kept as numbers and sent as numbers. In the order the phone is asked for them.
struct NumberValue {
  int pit;
  HRESULT (IQclSmsTdmaSet::*get)(LONG*);
  HRESULT (IQclSmsTdmaSet::*put)(LONG);
};
constexpr NumberValue kNumbers[] = {
    {PIT_SMSTDMA_PRIVACY, &IQclSmsTdmaSet::GetPrivacy, &IQclSmsTdmaSet::PutPrivacy},
    {PIT_SMSTDMA_UPDATESTATUS, &IQclSmsTdmaSet::GetUpdateStatus, &IQclSmsTdmaSet::PutUpdateStatus},
    {PIT_SMSTDMA_URGENCY, &IQclSmsTdmaSet::GetUrgency, &IQclSmsTdmaSet::PutUrgency},
};

// When no child can be added the value is dropped and reading goes on.
template <class Value>
void Store(CObjectPhoneItem& set, int pit, const Value& value) {
  if (auto* child = set.AddChildAs<CPropertyPhoneItem>(pit)) SetRead(*child, value);
}
}  // namespace

IMPLEMENT_PHONE_ITEM(CSMSTDMAParameters, CObjectPhoneItem, kRows)

void CSMSTDMAParameters::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

// A failed getter is reported and leaves its child out, but the other values are still asked for.
void CSMSTDMAParameters::ReadFromSet(CTaskContext& ctx, IQclSmsTdmaSet& set) {
  BSTR name;
  if (const HRESULT hr = set.GetName(&name); FAILED(hr))
    ctx.ReportFailure(hr, PIT_SMSTDMASETTINGS);
  else
    Store(*this, PIT_SMSTDMA_NAME, name);
  // The set object hands this flag out as a byte; it is widened to LONG before it is stored, to
  // suit the row's VT_I4.
  BYTE ack = 0;
  if (const HRESULT hr = set.GetAckRequest(&ack); FAILED(hr))
    ctx.ReportFailure(hr, PIT_SMSTDMASETTINGS);
  else
    Store(*this, PIT_SMSTDMA_AKCREQ, LONG{ack});
  for (const NumberValue& value : kNumbers) {
    LONG number = 0;
    if (const HRESULT hr = (set.*value.get)(&number); FAILED(hr))
      ctx.ReportFailure(hr, PIT_SMSTDMASETTINGS);
    else
      Store(*this, value.pit, number);
  }
  ctx.MarkInMemory(PIT_SMSTDMASETTINGS);
  SetStatus(ITEM_READ);
}

void CSMSTDMAParameters::WriteToSet(CTaskContext& ctx, IQclSmsTdmaSet& set) {
  for (std::size_t i = 0; i < GetChildCount(); ++i) {
    // The cast relies on every child of this item being a CPropertyPhoneItem, the type Store adds.
    auto& child = static_cast<CPropertyPhoneItem&>(*GetChild(i));
    const int pit = child.GetPit();
    if (pit == PIT_SMSTDMA_NAME) {
      PutChosenValue(ctx, child, PIT_SMSTDMASETTINGS, [&] { return set.PutName(child.GetString()); });
    } else if (pit == PIT_SMSTDMA_AKCREQ) {
      PutChosenValue(ctx, child, PIT_SMSTDMASETTINGS, [&] { return set.PutAckRequest(child.GetLong()); });
    }
    // The name and the acknowledgement row are not in kNumbers, so for them this loop finds no
    // match.
    for (const NumberValue& value : kNumbers) {
      if (value.pit == pit)
        PutChosenValue(ctx, child, PIT_SMSTDMASETTINGS, [&] { return (set.*value.put)(child.GetLong()); });
    }
  }
  SetStatus(ITEM_WRITTEN);
}
