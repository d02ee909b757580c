// The message service with its folders and memories: the service hands messages out and stores
// them by (memory, folder, location); its store interface lists, deletes and titles them; its
// folder list interface creates, deletes and lists the folders. A folder object carries a new
// folder's number and name to the create call.
#pragma once

#include "platform/bstr.h"
#include "platform/types.h"
#include "platform/variant.h"
#include "qcl/QclMessage.h"
#include "qcl/QclServices.h"

inline constexpr LONG QCL_MSG_MEMORY_SIM = 1;    // GSM phones only
inline constexpr LONG QCL_MSG_MEMORY_PHONE = 2;  // every phone
inline constexpr LONG QCL_MSG_LIST_ALL = 7;      // the list selector the engine passes

struct IQclMessageService : IUnknown {
  virtual HRESULT GetAdapterError(LONG* error) = 0;
  // A copy of the stored message as a message object (IQclMessage).
  virtual HRESULT GetMessage(LONG memory, LONG folder, SHORT location, IUnknown** message) = 0;
  // Stores a message object made by CLSID_QclMessage at a free location.
  virtual HRESULT StoreMessage(LONG memory, LONG folder, LONG location, IUnknown* message) = 0;
};

struct IQclMessageStore : IUnknown {
  virtual HRESULT DeleteMessage(LONG memory, LONG folder, LONG location) = 0;
  // A VT_ARRAY | VT_I4 of the used locations; each entry's low 16 bits are its location.
  virtual HRESULT ListLocations(LONG reserved, LONG memory, LONG selector, LONG folder, VARIANT* locations) = 0;
  // flag is 0 when the message has a title; the two other outputs carry nothing for the engine.
  virtual HRESULT GetTitle(LONG memory, LONG folder, LONG location, LONG* flag, LONG* first, LONG* second,
                           BSTR* title) = 0;
  virtual HRESULT SetTitle(LONG memory, LONG folder, LONG location, const BSTR& title) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclMessageStore, "{3B0E6C1D-52A4-4F7E-9C41-7D2E58A0B913}")

struct IQclMsgFolderList : IUnknown {
  // The folder object's number 0 lets the phone choose the number.
  virtual HRESULT CreateFolder(IUnknown* folder) = 0;
  virtual HRESULT DeleteFolder(BYTE folder) = 0;
  // Parallel arrays: VT_ARRAY | VT_I4 numbers and VT_ARRAY | VT_BSTR names.
  virtual HRESULT GetFolders(VARIANT* numbers, VARIANT* names) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclMsgFolderList, "{A6D3F0B2-1C7E-4B58-8E2D-94F1C3B7A650}")

struct IQclMsgFolder : IUnknown {
  virtual HRESULT PutNumber(LONG number) = 0;
  virtual HRESULT PutName(const BSTR& name) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclMsgFolder, "{5E9B7A14-3D6C-4F20-B8A1-0C7F2E4D9B36}")
inline constexpr CLSID CLSID_QclMsgFolder = ::tsl::com::MakeGuid("{C17F4E2A-8B35-4D9C-A062-5E3B1D8F7C49}");

// Adapter errors of the message service.
inline constexpr LONG QCL_ERROR_MSG_NO_FOLDER = 6160;      // no folder of that number
inline constexpr LONG QCL_ERROR_MSG_EMPTY = 6161;          // no message at that location
inline constexpr LONG QCL_ERROR_MSG_LOCATION_USED = 6162;  // a store at a location that holds a message
inline constexpr LONG QCL_ERROR_MSG_MEMORY_FULL = 6163;    // the SIM memory holds all it can
inline constexpr LONG QCL_ERROR_MSG_PRESET = 6164;         // a preset template cannot be changed
inline constexpr LONG QCL_ERROR_MSG_FOLDERS_FULL = 6165;   // no folder number is free
inline constexpr LONG QCL_ERROR_MSG_LEGACY_EMPTY = 7685;   // legacy: nothing at that index
