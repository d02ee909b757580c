/*
 * Reads one channel set into child values, turning the phone's position-by-position answers into a
 * single byte array. The count is fetched first because it fixes the array's length. There is no
 * counterpart for writing here: the radio settings take the array from the PIT_RCS_CHANNELS child
 * and fill the phone's set themselves.
 */
#include "items/advanced/RadioChannelSet.h"

#include <vector>

#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "platform/exceptions.h"
#include "platform/safearray.h"
#include "qcl/QclRadio.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_RCS_INDEX, "radio_channelset_index", VT_I4, 0, 1),
    VALUE_ROW(PIT_RCS_NAME, "radio_channelset_name", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_RCS_COUNT, "radio_channelset_count", VT_I4, 0, 1),
    VALUE_ROW(PIT_RCS_CHANNELS, "radio_channelset_channels", VT_ARRAY | VT_UI1, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CRadioChannelSet, CObjectPhoneItem, kRows)

void CRadioChannelSet::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

void CRadioChannelSet::ReadChannelSet(CTaskContext& ctx, IQclRadioChannelSet& set) {
  SHORT number = 0;
  HRESULT hr = set.GetIndex(&number);
  KeepReadOrReport(ctx, *this, PIT_RCS_INDEX, hr, static_cast<LONG>(number));
  BSTR name;
  hr = set.GetName(&name);
  KeepReadOrReport(ctx, *this, PIT_RCS_NAME, hr, name);
  SHORT count = 0;
  hr = set.GetCount(&count);
  // Kept as the phone gave it, even when negative; only the number of positions below is held at 0
  // or more.
  KeepReadOrReport(ctx, *this, PIT_RCS_COUNT, hr, static_cast<LONG>(count));
  // A set whose size cannot be had, or is negative, has no positions to read.
  const SHORT positions = SUCCEEDED(hr) && count > 0 ? count : 0;
  // Starting from empty positions lets a failed one keep its place: indexes 5, 7, unreadable, 9
  // become 5, 7, 255, 9.
  std::vector<BYTE> channels(static_cast<std::size_t>(positions), QCL_RADIO_EMPTY_POSITION);
  for (SHORT position = 0; position < positions; ++position) {
    SHORT index = 0;
    // A position that cannot be read stays empty: any number put there would name a channel.
    if (const HRESULT got = set.GetChannel(position, &index); FAILED(got))
      ctx.ReportFailure(got, PIT_RADIO_CHANNEL_SET);
    else
      channels[static_cast<std::size_t>(position)] = static_cast<BYTE>(index & 0xFF);
  }
  // Made even for zero positions, since a set without this child is reported as a type mismatch
  // when it is written.
  std::unique_ptr<SAFEARRAY> array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(channels.size()));
  if (!array) AfxThrowMemoryException();
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array.get(), &data))) _com_issue_error(E_UNEXPECTED);
  std::copy(channels.begin(), channels.end(), static_cast<BYTE*>(data));
  SafeArrayUnaccessData(array.get());
  if (auto* child = AddChildAs<CPropertyPhoneItem>(PIT_RCS_CHANNELS)) SetRead(*child, array.get(), VT_ARRAY | VT_UI1);
  ctx.MarkInMemory(PIT_RADIO_CHANNEL_SET);
  SetStatus(ITEM_READ);
}
