// One short message: folder, memory, type and status, then the values of its type.
#pragma once

#include "items/ObjectPhoneItem.h"
#include "items/Pits.h"
#include "platform/bstr.h"
#include "platform/types.h"

class CPropertyPhoneItem;
class CTaskContext;
struct IUnknown;
struct IQclLegacyMessage;
struct IQclLegacyMessageService;
struct IQclMessageDetail;
struct MessageTypeRow;

class CMessage : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CMessage)

  void LoadFromCsv(CCsvFile& file) override;

  // Fills type, status and the values of the message's type from a message object of the
  // phone. Failed getters are reported and skipped; a failed interface query throws _com_error.
  virtual void ReadFromQclMessage(CTaskContext& ctx, IUnknown* object);
  // Puts type (as the attached phone takes it), status and the values of that type into a new
  // message object. False when the message must not be stored: its type does not exist on this
  // phone, or the phone refused its type, status or detail object; that was reported once.
  [[nodiscard]] virtual bool WriteToQclMessage(CTaskContext& ctx, IUnknown* object);
  // The type to use on the attached phone's network, or -1 when the phone has no such type.
  int TypeForPhone(CTaskContext& ctx);
  // Fills the record from a message of a first-generation model; folder id, memory and status
  // are the caller's. A failed kind, length or time stamp is reported with the service's error
  // number, any other failed getter with its value's PIT; a byte that cannot be read drops its
  // array without a report.
  void FillFromLegacyMessage(CTaskContext& ctx, IQclLegacyMessage& message, IQclLegacyMessageService& service);

  // The fixed values; 0 when the child is missing, where a set does nothing.
  int GetFolderId() const { return GetFixed(PIT_MESSAGE_FOLDER_ID); }
  void SetFolderId(int value) { SetFixed(PIT_MESSAGE_FOLDER_ID, value); }
  int GetMemory() const { return GetFixed(PIT_MESSAGE_MEMORY); }
  void SetMemory(int value) { SetFixed(PIT_MESSAGE_MEMORY, value); }
  int GetMessageType() const { return GetFixed(PIT_MESSAGE_TYPE); }
  void SetMessageType(int value) { SetFixed(PIT_MESSAGE_TYPE, value); }
  int GetMessageStatus() const { return GetFixed(PIT_MESSAGE_STATUS); }
  void SetMessageStatus(int value) { SetFixed(PIT_MESSAGE_STATUS, value); }
  // The title, empty without one; a set adds it only when the message has none yet.
  BSTR GetTitle() const;
  void SetTitle(const BSTR& title);

 private:
  int GetFixed(int pit) const;
  void SetFixed(int pit, int value);
  void ReadDetailValues(CTaskContext& ctx, const MessageTypeRow& type, IQclMessageDetail& detail);
  void WriteDetailValues(CTaskContext& ctx, const MessageTypeRow& type, IQclMessageDetail& detail);
  // One byte array of the legacy message with its length; none is kept unless every byte
  // could be read.
  void ReadLegacyBytes(CTaskContext& ctx, IQclLegacyMessage& message, IQclLegacyMessageService& service,
                       bool header);
  void ReadLegacyTimeStamp(CTaskContext& ctx, IQclLegacyMessage& message, IQclLegacyMessageService& service);
};
