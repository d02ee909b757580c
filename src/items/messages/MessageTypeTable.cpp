/*
 * Describes, for each message type, which values its detail object holds, at which slot and in
 * which order they are read. Each list pairs a slot with a PIT, and the width that picks the
 * getter is derived from the PIT, so slots may change between types but the width of a value does
 * not. FindMessageTypeRow gives the row of a type; its query function turns the detail object into
 * an IQclMessageDetail, and its values then drive both reading and writing. The tables are
 * constant and shared, so the pointers handed out stay valid while the program runs.
 */
#include "items/messages/MessageTypeTable.h"

#include <algorithm>
#include <array>

#include "items/Pits.h"
#include "items/QclCalls.h"

namespace {

// Gives a PIT one width for all message types. Values not named here are taken as 32-bit numbers,
// so a new text, byte, 16-bit, date or array value must be added to its case, or it would be read
// and written with the LONG calls.
constexpr QclValueWidth WidthOf(int pit) {
  switch (pit) {
    case PIT_MESSAGE_MESSAGE: case PIT_MESSAGE_SCADDRESS: case PIT_MESSAGE_ORIGINATORADDRESS:
    case PIT_MESSAGE_DESTINATIONADDRESS: case PIT_MESSAGE_CALLBACK_NUMBER: case PIT_MESSAGE_CALLBACK_NAME:
      return QclValueWidth::Text;
    case PIT_MESSAGE_DATACODING: case PIT_MESSAGE_PROTOCOLID: case PIT_MESSAGE_VALIDITYRELATIVE:
    case PIT_MESSAGE_MSGREFERENCE: case PIT_MESSAGE_CMDTYPE: case PIT_MESSAGE_SMSSTATUS:
    case PIT_MESSAGE_BITMAPHEIGHT: case PIT_MESSAGE_BITMAPWIDTH: case PIT_MESSAGE_BITMAPDEPTH:
    case PIT_MESSAGE_BITMAPEXTRA: case PIT_MESSAGE_ACKREQUEST: case PIT_MESSAGE_ACKTIME:
    case PIT_MESSAGE_USERRESPONSECODE:
      return QclValueWidth::Byte;
    case PIT_MESSAGE_TEMPLATENUMBER: case PIT_MESSAGE_DT_MINUTES: case PIT_MESSAGE_VPT_MINUTES:
    case PIT_MESSAGE_MCT_MINUTES:
      return QclValueWidth::Short;
    case PIT_MESSAGE_SCTIMESTAMP: case PIT_MESSAGE_DISCHARGETIME:
      return QclValueWidth::Date;
    case PIT_MESSAGE_USERDATA: case PIT_MESSAGE_USERDATAHEADER: case PIT_MESSAGE_PARAMETERINDICATORS:
    case PIT_MESSAGE_BITMAPDATA:
      return QclValueWidth::Bytes;
    default:
      return QclValueWidth::Long;
  }
}

// Builds one table entry: V(9, PIT_MESSAGE_DATACODING) becomes slot 9 with width Byte. Taking the
// width from WidthOf keeps a list from contradicting it.
constexpr MessageValue V(LONG slot, int pit) { return {slot, pit, WidthOf(pit)}; }

// Each instance asks for a different interface but returns the common base, so all of them have
// the same signature and fit the row's function pointer.
template <class I>
tsl::com::ComPtr<IQclMessageDetail> QueryDetail(IUnknown* detail) {
  return QueryQclInterface<I>(detail);
}

// The text is read first in types 0 and 2, and the acknowledgement time of type 32 right after
// the pitch indicator; otherwise values go in slot order.
constexpr MessageValue kGsmDeliver[] = {
    V(7, PIT_MESSAGE_MESSAGE),     V(3, PIT_MESSAGE_SCADDRESS),   V(5, PIT_MESSAGE_ORIGINATORADDRESS),
    V(9, PIT_MESSAGE_DATACODING),  V(11, PIT_MESSAGE_PROTOCOLID), V(17, PIT_MESSAGE_SCTIMESTAMP),
    V(13, PIT_MESSAGE_USERDATAHEADER), V(15, PIT_MESSAGE_USERDATA)};
constexpr MessageValue kGsmStatusReport[] = {
    V(3, PIT_MESSAGE_SCADDRESS),   V(5, PIT_MESSAGE_DESTINATIONADDRESS), V(7, PIT_MESSAGE_PARAMETERINDICATORS),
    V(9, PIT_MESSAGE_SMSSTATUS),   V(11, PIT_MESSAGE_SCTIMESTAMP),       V(13, PIT_MESSAGE_DISCHARGETIME),
    V(15, PIT_MESSAGE_MSGREFERENCE)};
// Slot 5 is the destination here and the originator in kGsmDeliver, and slot 17 is the relative
// validity where that list has the time stamp. Slot numbers therefore mean nothing without the
// type.
constexpr MessageValue kGsmSubmit[] = {
    V(7, PIT_MESSAGE_MESSAGE),      V(3, PIT_MESSAGE_SCADDRESS),   V(5, PIT_MESSAGE_DESTINATIONADDRESS),
    V(9, PIT_MESSAGE_DATACODING),   V(11, PIT_MESSAGE_PROTOCOLID), V(13, PIT_MESSAGE_USERDATAHEADER),
    V(15, PIT_MESSAGE_USERDATA),    V(17, PIT_MESSAGE_VALIDITYRELATIVE), V(19, PIT_MESSAGE_MSGREFERENCE)};
// The two addresses sit the other way round than in the other GSM lists: the destination is in
// slot 3 and PIT_MESSAGE_SCADDRESS in slot 5.
constexpr MessageValue kGsmCommand[] = {
    V(3, PIT_MESSAGE_DESTINATIONADDRESS), V(5, PIT_MESSAGE_SCADDRESS), V(7, PIT_MESSAGE_MESSAGE),
    V(9, PIT_MESSAGE_PROTOCOLID),         V(11, PIT_MESSAGE_CMDTYPE),  V(13, PIT_MESSAGE_MSGREFERENCE)};
constexpr MessageValue kGsmPicture[] = {
    V(3, PIT_MESSAGE_SCADDRESS),       V(5, PIT_MESSAGE_ORIGINATORADDRESS), V(7, PIT_MESSAGE_MESSAGE),
    V(9, PIT_MESSAGE_DATACODING),      V(11, PIT_MESSAGE_PROTOCOLID),       V(13, PIT_MESSAGE_SCTIMESTAMP),
    V(15, PIT_MESSAGE_TEMPLATENUMBER), V(17, PIT_MESSAGE_BITMAPHEIGHT),     V(19, PIT_MESSAGE_BITMAPWIDTH),
    V(21, PIT_MESSAGE_BITMAPDEPTH),    V(23, PIT_MESSAGE_BITMAPDATA),       V(25, PIT_MESSAGE_BITMAPEXTRA)};
constexpr MessageValue kTdmaDeliver[] = {
    V(3, PIT_MESSAGE_PRIVACY),         V(5, PIT_MESSAGE_URGENCY),
    V(7, PIT_MESSAGE_UPDATESTATUS),    V(9, PIT_MESSAGE_ACKREQUEST),
    V(11, PIT_MESSAGE_VALIDITY),       V(13, PIT_MESSAGE_DISPINDICATOR),
    V(15, PIT_MESSAGE_MESSAGE),        V(17, PIT_MESSAGE_ORIGINATORADDRESS),
    V(19, PIT_MESSAGE_PITCHINDICATOR), V(25, PIT_MESSAGE_ACKTIME),
    V(21, PIT_MESSAGE_CADENCE),        V(23, PIT_MESSAGE_DURATATION),
    V(27, PIT_MESSAGE_DT_ZONE),        V(29, PIT_MESSAGE_DT_DAYLIGHT_SAVING),
    V(31, PIT_MESSAGE_DT_MINUTES),     V(33, PIT_MESSAGE_DT_SECONDS),
    V(35, PIT_MESSAGE_MSGREFERENCE)};
constexpr MessageValue kTdmaSubmit[] = {
    V(3, PIT_MESSAGE_PRIVACY),          V(5, PIT_MESSAGE_URGENCY),
    V(7, PIT_MESSAGE_UPDATESTATUS),     V(9, PIT_MESSAGE_ACKREQUEST),
    V(11, PIT_MESSAGE_MESSAGE),         V(13, PIT_MESSAGE_DESTINATIONADDRESS),
    V(15, PIT_MESSAGE_ORIGINATORADDRESS), V(17, PIT_MESSAGE_CALLBACK_NUMBER),
    V(19, PIT_MESSAGE_CALLBACK_NAME),   V(21, PIT_MESSAGE_DT_ZONE),
    V(23, PIT_MESSAGE_DT_DAYLIGHT_SAVING), V(25, PIT_MESSAGE_DT_MINUTES),
    V(27, PIT_MESSAGE_DT_SECONDS),      V(29, PIT_MESSAGE_VPT_ZONE),
    V(31, PIT_MESSAGE_VPT_DAYLIGHT_SAVING), V(33, PIT_MESSAGE_VPT_MINUTES),
    V(35, PIT_MESSAGE_VPT_SECONDS),     V(37, PIT_MESSAGE_MSGREFERENCE)};
constexpr MessageValue kTdmaDeliveryAck[] = {V(3, PIT_MESSAGE_MESSAGE), V(5, PIT_MESSAGE_DESTINATIONADDRESS),
                                             V(7, PIT_MESSAGE_ORIGINATORADDRESS), V(9, PIT_MESSAGE_MSGREFERENCE)};
// The first three slots match the delivery acknowledgement; the response code then takes slot 9,
// which moves the message reference to 11.
constexpr MessageValue kTdmaUserAck[] = {V(3, PIT_MESSAGE_MESSAGE), V(5, PIT_MESSAGE_DESTINATIONADDRESS),
                                         V(7, PIT_MESSAGE_ORIGINATORADDRESS), V(9, PIT_MESSAGE_USERRESPONSECODE),
                                         V(11, PIT_MESSAGE_MSGREFERENCE)};
// Types 36 and 37 share their first values; the status among them is the fixed status row.
#define TSL_TDMA_STATUS_VALUES                                                                        \
  V(3, PIT_MESSAGE_PRIVACY), V(5, PIT_MESSAGE_URGENCY), V(7, PIT_MESSAGE_UPDATESTATUS),                \
      V(9, PIT_MESSAGE_ACKREQUEST), V(11, PIT_MESSAGE_VALIDITY), V(13, PIT_MESSAGE_DISPINDICATOR),     \
      V(15, PIT_MESSAGE_MESSAGE), V(17, PIT_MESSAGE_ORIGINATORADDRESS), V(19, PIT_MESSAGE_STATUS),     \
      V(21, PIT_MESSAGE_USERRESPONSECODE), V(23, PIT_MESSAGE_CALLBACK_NUMBER),                         \
      V(25, PIT_MESSAGE_CALLBACK_NAME), V(27, PIT_MESSAGE_MCT_ZONE), V(29, PIT_MESSAGE_MCT_DAYLIGHT_SAVING), \
      V(31, PIT_MESSAGE_MCT_MINUTES), V(33, PIT_MESSAGE_MCT_SECONDS)
constexpr MessageValue kTdmaStatusMessage[] = {TSL_TDMA_STATUS_VALUES, V(35, PIT_MESSAGE_MSGREFERENCE)};
// The shared values end at slot 33. The picture's own values take 35 to 45, so the message
// reference, at 35 in the status message, moves to 47 here.
constexpr MessageValue kTdmaPicture[] = {
    TSL_TDMA_STATUS_VALUES,          V(35, PIT_MESSAGE_TEMPLATENUMBER), V(37, PIT_MESSAGE_BITMAPHEIGHT),
    V(39, PIT_MESSAGE_BITMAPWIDTH),  V(41, PIT_MESSAGE_BITMAPDEPTH),    V(43, PIT_MESSAGE_BITMAPDATA),
    V(45, PIT_MESSAGE_BITMAPEXTRA),  V(47, PIT_MESSAGE_MSGREFERENCE)};
#undef TSL_TDMA_STATUS_VALUES

// The size is written out, so a new type needs both a row and a larger number; a row alone does
// not compile.
const std::array<MessageTypeRow, 11> kTypes = {{
    {QCL_MSG_GSM_DELIVER, &QueryDetail<IQclGsmDeliver>, kGsmDeliver},
    {QCL_MSG_GSM_STATUS_REPORT, &QueryDetail<IQclGsmStatusReport>, kGsmStatusReport},
    {QCL_MSG_GSM_SUBMIT, &QueryDetail<IQclGsmSubmit>, kGsmSubmit},
    {QCL_MSG_GSM_COMMAND, &QueryDetail<IQclGsmCommand>, kGsmCommand},
    {QCL_MSG_GSM_PICTURE, &QueryDetail<IQclGsmPicture>, kGsmPicture},
    {QCL_MSG_TDMA_DELIVER, &QueryDetail<IQclTdmaDeliver>, kTdmaDeliver},
    {QCL_MSG_TDMA_SUBMIT, &QueryDetail<IQclTdmaSubmit>, kTdmaSubmit},
    {QCL_MSG_TDMA_DELIVERY_ACK, &QueryDetail<IQclTdmaDeliveryAck>, kTdmaDeliveryAck},
    {QCL_MSG_TDMA_USER_ACK, &QueryDetail<IQclTdmaUserAck>, kTdmaUserAck},
    {QCL_MSG_TDMA_STATUS_MESSAGE, &QueryDetail<IQclTdmaStatusMessage>, kTdmaStatusMessage},
    {QCL_MSG_TDMA_PICTURE, &QueryDetail<IQclTdmaPicture>, kTdmaPicture},
}};

}  // namespace

// Null tells WriteDetailValues that the type has no slot for this PIT, and the child is passed
// over.
const MessageValue* MessageTypeRow::Find(int pit) const {
  const auto it = std::ranges::find(values, pit, &MessageValue::pit);
  return it == values.end() ? nullptr : &*it;
}

// Null for a number without a row, including the -1 that TypeForPhone gives. Reading then stops
// after the status, and writing refuses the message.
const MessageTypeRow* FindMessageTypeRow(LONG type) {
  const auto it = std::ranges::find(kTypes, type, &MessageTypeRow::type);
  return it == kTypes.end() ? nullptr : &*it;
}
