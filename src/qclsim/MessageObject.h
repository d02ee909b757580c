// A message object: type, status and the raw values of its type, which its detail objects
// read and write. Made empty by its class identifier, or as a copy of a stored message.
#pragma once

#include <memory>

#include "qcl/QclMessage.h"
#include "qclsim/MessageTypes.h"
#include "qclsim/QclSimMessages.h"
#include "qclsim/SimObject.h"

namespace tsl::qclsim {

class CMessageObject final : public CSimObject<IQclMessage, IQclSimMessageData> {
 public:
  CMessageObject() : record_(std::make_shared<MessageRecord>()) {}
  explicit CMessageObject(MessageRecord record) : record_(std::make_shared<MessageRecord>(std::move(record))) {}

  HRESULT GetDetail(IUnknown** detail) override;
  HRESULT GetType(LONG* type) override;
  HRESULT PutType(LONG type) override;
  HRESULT GetStatus(LONG* status) override;
  HRESULT PutStatus(LONG status) override;
  HRESULT GetAdapterError(LONG* error) override;
  HRESULT GetData(BSTR* json) override;
  HRESULT SetData(const BSTR& json) override;

  // What a store keeps; read under the model lock.
  const MessageRecord& Record() const { return *record_; }

 private:
  // Shared with the detail objects handed out; guarded by the model lock.
  std::shared_ptr<MessageRecord> record_;
};

// The values of one message as one type sees them; it answers that type's detail interface
// only, and fails once the message has taken another type.
class CMessageDetail final
    : public CSimObject<IQclGsmDeliver, IQclGsmStatusReport, IQclGsmSubmit, IQclGsmCommand, IQclGsmPicture,
                        IQclTdmaDeliver, IQclTdmaSubmit, IQclTdmaDeliveryAck, IQclTdmaUserAck,
                        IQclTdmaStatusMessage, IQclTdmaPicture> {
 public:
  CMessageDetail(std::shared_ptr<MessageRecord> record, const MessageTypeInfo* type)
      : record_(std::move(record)), type_(type) {}

  HRESULT QueryInterface(REFIID iid, void** out) override;

  HRESULT GetText(LONG slot, BSTR* value) override;
  HRESULT PutText(LONG slot, const BSTR& value) override;
  HRESULT GetByte(LONG slot, BYTE* value) override;
  HRESULT PutByte(LONG slot, BYTE value) override;
  HRESULT GetShort(LONG slot, SHORT* value) override;
  HRESULT PutShort(LONG slot, SHORT value) override;
  HRESULT GetLong(LONG slot, LONG* value) override;
  HRESULT PutLong(LONG slot, LONG value) override;
  HRESULT GetDate(LONG slot, DATE* value) override;
  HRESULT PutDate(LONG slot, DATE value) override;
  HRESULT GetBytes(LONG slot, VARIANT* value) override;
  HRESULT PutBytes(LONG slot, const VARIANT& value) override;
  HRESULT GetAdapterError(LONG* error) override;

 private:
  // Whether the message still has this detail's type and the type has the slot in this width;
  // the call fails otherwise.
  bool Accepts(CCall& call, LONG slot, SlotWidth width);
  HRESULT Get(LONG slot, SlotWidth width, VARIANT& out);
  template <class T>
  HRESULT GetAs(LONG slot, SlotWidth width, T* value, T VARIANT::*member);
  HRESULT Put(LONG slot, SlotWidth width, VARIANT value);

  std::shared_ptr<MessageRecord> record_;
  const MessageTypeInfo* type_;  // null for a message of no known type: it answers no interface
};

}  // namespace tsl::qclsim
