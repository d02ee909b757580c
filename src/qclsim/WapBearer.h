// A copy of one bearer of one WAP setting group. It answers the detail interface of its own
// bearer type only; type 5 has none.
#pragma once

#include "qcl/QclWap.h"
#include "qclsim/AdvancedSections.h"
#include "qclsim/ValueObject.h"

namespace tsl::qclsim {

// Holds the values of one bearer together with the group, session type and bearer type it was
// fetched under. CWapService::GetBearer builds it from the phone's entry, the client reads and
// changes the copy, and CWapService::StoreBearer writes it back to the entry those three keys
// find. Until that store, a change stays in this object. The detail interfaces share one set of
// accessors and one data block, and QueryInterface decides which of them a client can reach.
class CWapBearer final : public CValueObject<IQclWapBearer, IQclWapBearerType0, IQclWapBearerType14,
                                             IQclWapBearerType2, IQclWapBearerType3> {
 public:
  // The keys are not checked here: GetBearer has already found an entry for them before it builds
  // the copy.
  CWapBearer(LONG group, LONG session, LONG type, WapBearerData data)
      : group_(group), session_(session), type_(type), data_(std::move(data)) {}
  // The three keys have no setter, so StoreBearer finds the entry by the keys of the fetch, even
  // when the service has since moved on to another group.
  LONG Group() const { return group_; }
  LONG Session() const { return session_; }
  // Used twice: as a key when the copy is stored, and by QueryInterface to choose the detail
  // interface.
  LONG Type() const { return type_; }
  // StoreBearer copies this whole block, so fields the client never touched are written back too.
  const WapBearerData& Data() const { return data_; }

  // For a type 2 copy, IID_IQclWapBearerType2 is the only detail interface that gets through to
  // the base class.
  HRESULT QueryInterface(REFIID iid, void** out) override;

  // One override serves each base interface that declares this method. The operation name is also
  // listed in kOperations in WapBearer.cpp, so keep the two in step.
  HRESULT GetDestAddress(BSTR* v) override { return GetText("WapBearer.GetDestAddress", v, data_.destAddress); }
  // The argument order differs by direction: getters pass the out pointer and then the field,
  // setters pass the field and then the new value.
  HRESULT SetDestAddress(const BSTR& v) override { return PutText("WapBearer.SetDestAddress", data_.destAddress, v); }
  HRESULT GetGatewayAddress(BSTR* v) override { return GetText("WapBearer.GetGatewayAddress", v, data_.gatewayAddress); }
  HRESULT SetGatewayAddress(const BSTR& v) override { return PutText("WapBearer.SetGatewayAddress", data_.gatewayAddress, v); }
  HRESULT GetUserName(BSTR* v) override { return GetText("WapBearer.GetUserName", v, data_.userName); }
  HRESULT SetUserName(const BSTR& v) override { return PutText("WapBearer.SetUserName", data_.userName, v); }
  HRESULT GetPassword(BSTR* v) override { return GetText("WapBearer.GetPassword", v, data_.password); }
  HRESULT SetPassword(const BSTR& v) override { return PutText("WapBearer.SetPassword", data_.password, v); }
  HRESULT GetAuthType(LONG* v) override { return GetValue("WapBearer.GetAuthType", v, data_.authType); }
  HRESULT SetAuthType(LONG v) override { return PutValue("WapBearer.SetAuthType", data_.authType, v); }
  HRESULT GetDataCallType(LONG* v) override { return GetValue("WapBearer.GetDataCallType", v, data_.dataCallType); }
  HRESULT SetDataCallType(LONG v) override { return PutValue("WapBearer.SetDataCallType", data_.dataCallType, v); }
  HRESULT GetAnalogCallSpeed(LONG* v) override { return GetValue("WapBearer.GetAnalogCallSpeed", v, data_.analogCallSpeed); }
  HRESULT SetAnalogCallSpeed(LONG v) override { return PutValue("WapBearer.SetAnalogCallSpeed", data_.analogCallSpeed, v); }
  HRESULT GetIsdnCallSpeed(LONG* v) override { return GetValue("WapBearer.GetIsdnCallSpeed", v, data_.isdnCallSpeed); }
  HRESULT SetIsdnCallSpeed(LONG v) override { return PutValue("WapBearer.SetIsdnCallSpeed", data_.isdnCallSpeed, v); }
  HRESULT GetLoginType(LONG* v) override { return GetValue("WapBearer.GetLoginType", v, data_.loginType); }
  HRESULT SetLoginType(LONG v) override { return PutValue("WapBearer.SetLoginType", data_.loginType, v); }
  HRESULT GetPostDialWindow(LONG* v) override { return GetValue("WapBearer.GetPostDialWindow", v, data_.postDialWindow); }
  HRESULT SetPostDialWindow(LONG v) override { return PutValue("WapBearer.SetPostDialWindow", data_.postDialWindow, v); }
  HRESULT GetContextOpenType(LONG* v) override { return GetValue("WapBearer.GetContextOpenType", v, data_.contextOpenType); }
  HRESULT SetContextOpenType(LONG v) override { return PutValue("WapBearer.SetContextOpenType", data_.contextOpenType, v); }
  HRESULT GetDestAddressType(LONG* v) override { return GetValue("WapBearer.GetDestAddressType", v, data_.destAddressType); }
  HRESULT SetDestAddressType(LONG v) override { return PutValue("WapBearer.SetDestAddressType", data_.destAddressType, v); }
  HRESULT GetAdapterError(LONG* error) override { return AdapterError("WapBearer.GetAdapterError", error); }

 private:
  LONG group_, session_, type_;
  WapBearerData data_;
};

}  // namespace tsl::qclsim
