// The WAP service: numbered setting groups, the bearers of the group last fetched or stored,
// the active group, and the bookmark list through a second interface of the service.
#pragma once

#include "platform/bstr.h"
#include "platform/guid.h"
#include "platform/types.h"
#include "qcl/QclServices.h"

struct IQclWapSettingGroup;
struct IQclWapBearer;
struct IQclWapBookmark;

// Bearer types; each has its own detail interface on the bearer object, type 5 none.
inline constexpr LONG QCL_WAP_BEARER_TYPES = 6;
inline constexpr LONG QCL_WAP_SESSION_TYPES = 2;

// Adapter errors that mark the end of a walk rather than a failure.
inline constexpr LONG QCL_ERROR_WAP_NO_SUCH_GROUP = 8449;     // 0x2101: a group number past the last
inline constexpr LONG QCL_ERROR_WAP_NO_SUCH_BEARER = 8450;    // 0x2102: a combination the group lacks
inline constexpr LONG QCL_ERROR_WAP_END_OF_BOOKMARKS = 8451;  // 0x2103: an index past the last bookmark

struct IQclWapService : IUnknown {
  // A copy of group `group`; a number the phone does not have fails. The group becomes the one
  // the bearer calls act on.
  virtual HRESULT GetSettingGroup(BYTE group, IQclWapSettingGroup** object) = 0;
  // Stores the object's values as group `group` with the bearer type given; the group becomes
  // the one the bearer calls act on.
  virtual HRESULT StoreSettingGroup(BYTE group, LONG bearerType, IQclWapSettingGroup* object) = 0;
  virtual HRESULT GetActiveGroup(BYTE* group) = 0;
  virtual HRESULT SetActiveGroup(BYTE group) = 0;
  // A copy of one bearer of the current group; fails when no group was fetched or stored, or
  // the group has no such bearer.
  virtual HRESULT GetBearer(LONG sessionType, LONG bearerType, IQclWapBearer** bearer) = 0;
  // Stores a bearer object from GetBearer back into its own group, session and type.
  virtual HRESULT StoreBearer(IQclWapBearer* bearer) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};

// The eight values of a setting group.
struct IQclWapSettingGroup : IUnknown {
  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT SetName(const BSTR& name) = 0;
  virtual HRESULT GetHomepage(BSTR* homepage) = 0;
  virtual HRESULT SetHomepage(const BSTR& homepage) = 0;
  virtual HRESULT GetSessionSecurity(LONG* security) = 0;
  virtual HRESULT SetSessionSecurity(LONG security) = 0;
  virtual HRESULT GetSessionType(LONG* type) = 0;
  virtual HRESULT SetSessionType(LONG type) = 0;
  virtual HRESULT GetBearerType(LONG* type) = 0;
  virtual HRESULT SetBearerType(LONG type) = 0;
  virtual HRESULT GetActiveClBearer(BYTE* bearer) = 0;  // connectionless
  virtual HRESULT SetActiveClBearer(BYTE bearer) = 0;
  virtual HRESULT GetActiveCoBearer(BYTE* bearer) = 0;  // connection-oriented
  virtual HRESULT SetActiveCoBearer(BYTE bearer) = 0;
  virtual HRESULT GetStatus(LONG* status) = 0;
  virtual HRESULT SetStatus(LONG status) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclWapSettingGroup, "{B7C3F0D2-5E41-4A8B-9C2D-6F1E0A3B4C71}")

// A bearer object; its values are reached through the detail interface of its bearer type.
struct IQclWapBearer : IUnknown {
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclWapBearer, "{3E9A1C64-7B20-4D5F-A8E1-92C4B6D07F13}")

struct IQclWapBearerType0 : IUnknown {
  virtual HRESULT GetDestAddress(BSTR* address) = 0;
  virtual HRESULT SetDestAddress(const BSTR& address) = 0;
  virtual HRESULT GetGatewayAddress(BSTR* address) = 0;
  virtual HRESULT SetGatewayAddress(const BSTR& address) = 0;
};
TSL_INTERFACE_ID(IQclWapBearerType0, "{5A0F2E81-C3D4-4B6A-9E17-0D8B3F4A2C55}")

// Bearer types 1 and 4 share one interface.
struct IQclWapBearerType14 : IUnknown {
  virtual HRESULT GetDestAddress(BSTR* address) = 0;
  virtual HRESULT SetDestAddress(const BSTR& address) = 0;
  virtual HRESULT GetGatewayAddress(BSTR* address) = 0;
  virtual HRESULT SetGatewayAddress(const BSTR& address) = 0;
  virtual HRESULT GetAuthType(LONG* type) = 0;
  virtual HRESULT SetAuthType(LONG type) = 0;
  virtual HRESULT GetDataCallType(LONG* type) = 0;
  virtual HRESULT SetDataCallType(LONG type) = 0;
  virtual HRESULT GetAnalogCallSpeed(LONG* speed) = 0;
  virtual HRESULT SetAnalogCallSpeed(LONG speed) = 0;
  virtual HRESULT GetIsdnCallSpeed(LONG* speed) = 0;
  virtual HRESULT SetIsdnCallSpeed(LONG speed) = 0;
  virtual HRESULT GetUserName(BSTR* name) = 0;
  virtual HRESULT SetUserName(const BSTR& name) = 0;
  virtual HRESULT GetPassword(BSTR* password) = 0;
  virtual HRESULT SetPassword(const BSTR& password) = 0;
  virtual HRESULT GetLoginType(LONG* type) = 0;
  virtual HRESULT SetLoginType(LONG type) = 0;
  virtual HRESULT GetPostDialWindow(LONG* window) = 0;
  virtual HRESULT SetPostDialWindow(LONG window) = 0;
};
TSL_INTERFACE_ID(IQclWapBearerType14, "{C61B7D3E-2F85-4E09-B4A6-17E5D9C0A832}")

struct IQclWapBearerType2 : IUnknown {
  virtual HRESULT GetDestAddress(BSTR* address) = 0;
  virtual HRESULT SetDestAddress(const BSTR& address) = 0;
  virtual HRESULT GetGatewayAddress(BSTR* address) = 0;
  virtual HRESULT SetGatewayAddress(const BSTR& address) = 0;
  virtual HRESULT GetDestAddressType(LONG* type) = 0;
  virtual HRESULT SetDestAddressType(LONG type) = 0;
};
TSL_INTERFACE_ID(IQclWapBearerType2, "{8D2E4F17-A06B-4C93-85F1-3B7C9E2D6A40}")

struct IQclWapBearerType3 : IUnknown {
  virtual HRESULT GetAuthType(LONG* type) = 0;
  virtual HRESULT SetAuthType(LONG type) = 0;
  virtual HRESULT GetContextOpenType(LONG* type) = 0;
  virtual HRESULT SetContextOpenType(LONG type) = 0;
  virtual HRESULT GetLoginType(LONG* type) = 0;
  virtual HRESULT SetLoginType(LONG type) = 0;
  virtual HRESULT GetDestAddress(BSTR* address) = 0;
  virtual HRESULT SetDestAddress(const BSTR& address) = 0;
  virtual HRESULT GetGatewayAddress(BSTR* address) = 0;
  virtual HRESULT SetGatewayAddress(const BSTR& address) = 0;
  virtual HRESULT GetUserName(BSTR* name) = 0;
  virtual HRESULT SetUserName(const BSTR& name) = 0;
  virtual HRESULT GetPassword(BSTR* password) = 0;
  virtual HRESULT SetPassword(const BSTR& password) = 0;
};
TSL_INTERFACE_ID(IQclWapBearerType3, "{F4A83B62-9D1C-47E5-A2B0-6E5C8D1F9B27}")

// The bookmark list, by interface query on the WAP service.
struct IQclWapBookmarks : IUnknown {
  // A copy of the bookmark at position `index` (from 0); past the last one the call fails.
  virtual HRESULT GetBookmark(LONG index, IQclWapBookmark** bookmark) = 0;
  // Appends the bookmark; the phone gives it a new identifier whatever the object holds.
  virtual HRESULT AddBookmark(IQclWapBookmark* bookmark) = 0;
  virtual HRESULT DeleteBookmark(SHORT id) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclWapBookmarks, "{2B6D9E40-1A7F-4C58-B3E2-D09F5A61C7B8}")

// A bookmark: read from the list, or created by its class identifier to be added.
struct IQclWapBookmark : IUnknown {
  virtual HRESULT GetId(SHORT* id) = 0;
  virtual HRESULT SetId(SHORT id) = 0;
  virtual HRESULT GetTitle(BSTR* title) = 0;
  virtual HRESULT SetTitle(const BSTR& title) = 0;
  virtual HRESULT GetUrl(BSTR* url) = 0;
  virtual HRESULT SetUrl(const BSTR& url) = 0;
  virtual HRESULT GetStatus(LONG* status) = 0;
  virtual HRESULT SetStatus(LONG status) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclWapBookmark, "{96E1C5A8-4B3D-4F70-8A2C-E71B0D5F3A94}")

inline constexpr CLSID CLSID_QclWapBookmark = ::tsl::com::MakeGuid("{D83F6A15-0C9E-4B27-96D4-5A2E8B1C7F60}");
