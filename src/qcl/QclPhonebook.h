// The phonebook service and its legacy interface, the objects they hand out (entries, caller
// groups, icons) and the bulk clear service.
#pragma once

#include "platform/bstr.h"
#include "platform/types.h"
#include "qcl/QclServices.h"

// Memory selectors: the phonebook service takes (memory, storage) pairs, the legacy
// interface a memory alone.
inline constexpr LONG QCL_PB_SIM_MEMORY = 1;
inline constexpr LONG QCL_PB_SIM_STORAGE = 6;
inline constexpr LONG QCL_PB_PHONE_MEMORY = 2;
inline constexpr LONG QCL_PB_PHONE_STORAGE = 5;
inline constexpr LONG QCL_PB_LEGACY_PHONE = 2;
inline constexpr LONG QCL_PB_LEGACY_SIM = 3;
// With the phone memory, the storage whose status counts the caller groups.
inline constexpr LONG QCL_PB_GROUP_STORAGE = 16;

// With the phone memory, the storages of the call registers and of the voice mailbox number;
// the legacy interface's memories of the same. Legacy call registers count from location 0.
inline constexpr LONG QCL_PB_DIALLED_STORAGE = 1;
inline constexpr LONG QCL_PB_MISSED_STORAGE = 2;
inline constexpr LONG QCL_PB_RECEIVED_STORAGE = 3;
inline constexpr LONG QCL_PB_VOICE_MAILBOX_STORAGE = 9;
inline constexpr LONG QCL_PB_LEGACY_DIALLED = 7;
inline constexpr LONG QCL_PB_LEGACY_RECEIVED = 8;
inline constexpr LONG QCL_PB_LEGACY_MISSED = 9;
inline constexpr LONG QCL_PB_LEGACY_VOICE_MAILBOX = 11;
// The field type of a general number: the voice mailbox number's.
inline constexpr LONG QCL_FIELD_GENERAL_NUMBER = 7;

// ReadEntry modes.
inline constexpr LONG QCL_PB_READ_FIRST = 1;  // the first entry at the location given or after it
inline constexpr LONG QCL_PB_READ_NEXT = 3;   // the first entry after the location given

// Adapter error numbers of the phonebook.
inline constexpr LONG QCL_ERROR_NAME_TOO_LONG = 6147;     // 0x1803: WriteEntry, the name exceeds the memory's limit
inline constexpr LONG QCL_ERROR_MEMORY_FULL = 6148;       // 0x1804: WriteEntry, no free location
inline constexpr LONG QCL_ERROR_EMPTY_LOCATION = 6156;    // 0x180C: no entry at that location
inline constexpr LONG QCL_ERROR_NO_SUCH_GROUP = 7681;     // 0x1E01: a caller group slot below the first
inline constexpr LONG QCL_ERROR_GROUP_NOT_FOUND = 7682;   // 0x1E02: legacy models, a slot past the last group
inline constexpr LONG QCL_ERROR_END_OF_ENTRIES = 7685;    // 0x1E05: the enumeration has no further entry

// Field types of an entry. Types 15, 16 and 19 to 23 hold numbers, all others text.
inline constexpr LONG QCL_FIELD_NAME = 1;
inline constexpr LONG QCL_FIELD_GROUP = 16;
inline constexpr LONG QCL_FIELD_WEB_ADDRESS = 24;
constexpr bool QclIsNumericField(LONG type) { return type == 15 || type == 16 || (type >= 19 && type <= 23); }

struct IQclPhonebookEntry;
struct IQclLegacyPhonebookEntry;
struct IQclCallerGroup;
struct IQclIcon;

struct IQclPhonebookService : IUnknown {
  // capacity: locations of the memory; used: entries stored; free: locations left. With
  // (QCL_PB_PHONE_MEMORY, QCL_PB_GROUP_STORAGE) the caller groups are counted.
  virtual HRESULT GetMemoryStatus(LONG memory, LONG storage, LONG* capacity, LONG* used, LONG* free) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
  // Enumerates a memory: mode QCL_PB_READ_FIRST or QCL_PB_READ_NEXT relative to *location
  // (pass 1 for the first call); on success *location is the location of the entry read and
  // *entry a copy of it. reserved is 0 and pattern an empty text. Past the last entry the
  // call fails with QCL_ERROR_END_OF_ENTRIES.
  virtual HRESULT ReadEntry(LONG mode, LONG reserved, LONG memory, LONG storage, LONG* location,
                            const BSTR& pattern, IQclPhonebookEntry** entry) = 0;
  // Removes the entry at the location; an empty location fails with QCL_ERROR_EMPTY_LOCATION.
  virtual HRESULT DeleteEntry(LONG memory, LONG storage, LONG location) = 0;
  // A new entry without fields and without a memory; fill it, set its memory and storage,
  // then WriteEntry.
  virtual HRESULT CreateEntry(IQclPhonebookEntry** entry) = 0;
  // Stores the entry as a new entry at the lowest free location of the entry's memory and
  // tells that location. Refusals: QCL_ERROR_MEMORY_FULL, QCL_ERROR_NAME_TOO_LONG.
  virtual HRESULT WriteEntry(LONG* location, IQclPhonebookEntry* entry) = 0;
  // Brackets a run of changes; the handle (never 0 here) goes back to EndUpdate.
  virtual HRESULT BeginUpdate(LONG* handle) = 0;
  virtual HRESULT EndUpdate(LONG handle) = 0;
  // The caller group in the slot (from 1) as a copy; past the last group the call fails with
  // QCL_ERROR_END_OF_ENTRIES, below slot 1 with QCL_ERROR_NO_SUCH_GROUP.
  virtual HRESULT ReadCallerGroup(LONG slot, IQclCallerGroup** group) = 0;
  // Stores a group object obtained from ReadCallerGroup back into its own slot.
  virtual HRESULT WriteCallerGroup(IQclCallerGroup* group) = 0;
};

// A phonebook entry: an ordered list of typed fields. SelectField chooses the field the
// GetField* calls read.
struct IQclPhonebookEntry : IUnknown {
  virtual HRESULT GetFieldCount(LONG* count) = 0;
  virtual HRESULT SelectField(LONG index) = 0;  // from 1
  virtual HRESULT GetFieldType(LONG* type) = 0;
  // The text of a text field; a numeric field gives its number in decimal.
  virtual HRESULT GetFieldText(BSTR* text) = 0;
  // The number of a numeric field; a text field refuses.
  virtual HRESULT GetFieldNumber(LONG* number) = 0;
  virtual HRESULT DeleteField(LONG index) = 0;  // from 1; the selection is cleared
  // Appends a field: text fields take the text (number 0), numeric fields the number
  // (empty text).
  virtual HRESULT AddField(LONG type, const BSTR& text, LONG number) = 0;
  virtual HRESULT SetStorage(LONG storage) = 0;
  virtual HRESULT SetMemory(LONG memory) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclPhonebookEntry, "{2A5DF9EA-9DF6-4291-A96D-04BEFDC7A473}")

// The phonebook of the first-generation models; obtained by QueryInterface on the phonebook
// service.
struct IQclLegacyPhonebook : IUnknown {
  virtual HRESULT GetMemoryStatus(LONG memory, LONG* capacity, LONG* used, LONG* free) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
  // The entry at a location from 1 to the capacity; an empty location fails with
  // QCL_ERROR_EMPTY_LOCATION.
  virtual HRESULT ReadEntry(LONG memory, LONG location, IQclLegacyPhonebookEntry** entry) = 0;
  // memories: phonebook memories of the phone; callerGroups: VARIANT_TRUE when the phone has
  // caller groups; groupCount: how many.
  virtual HRESULT GetCapabilities(LONG* memories, VARIANT_BOOL* callerGroups, LONG* groupCount) = 0;
  // As on the phonebook service, but slots count from 0; past the last group the call fails
  // with QCL_ERROR_GROUP_NOT_FOUND.
  virtual HRESULT ReadCallerGroup(LONG slot, IQclCallerGroup** group) = 0;
  virtual HRESULT WriteCallerGroup(IQclCallerGroup* group) = 0;
};
TSL_INTERFACE_ID(IQclLegacyPhonebook, "{E205B548-F355-44AB-9F7F-30A46B6CBF1B}")

// A legacy entry: one name, one number, one group (counted from 0).
struct IQclLegacyPhonebookEntry : IUnknown {
  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT GetNumber(BSTR* number) = 0;
  virtual HRESULT GetGroup(LONG* group) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclLegacyPhonebookEntry, "{7FBEFA66-E03A-4C63-BAA2-96D7191F6EBF}")

// A caller group as read from its slot; the setters change the object, WriteCallerGroup the
// phone.
struct IQclCallerGroup : IUnknown {
  virtual HRESULT GetId(LONG* id) = 0;  // the group number: its slot
  virtual HRESULT SetId(LONG id) = 0;   // groups cannot be renumbered: only its own number is taken
  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT SetName(const BSTR& name) = 0;
  virtual HRESULT GetRingingTone(LONG* tone) = 0;
  virtual HRESULT SetRingingTone(SHORT tone) = 0;
  virtual HRESULT GetIconActive(VARIANT_BOOL* active) = 0;  // whether the icon is shown
  virtual HRESULT SetIconActive(VARIANT_BOOL active) = 0;
  virtual HRESULT GetIcon(IQclIcon** icon) = 0;  // a copy of the group's icon
  virtual HRESULT SetIcon(IQclIcon* icon) = 0;   // takes an icon object from GetIcon
  virtual HRESULT GetVibra(LONG* vibra) = 0;     // vibration setting
  virtual HRESULT SetVibra(LONG vibra) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclCallerGroup, "{2FF3F9B3-BC90-40AA-B723-D891A17423D3}")

// A caller group's icon: its bytes (the first four a header: 0, width, height, 1) and four
// format numbers.
struct IQclIcon : IUnknown {
  virtual HRESULT GetSize(LONG* size) = 0;  // number of bytes
  virtual HRESULT GetByte(LONG index, BYTE* value) = 0;  // index from 0, below the size
  // Index from 0; an index at or past the size grows the icon (with zeros) to index + 1.
  virtual HRESULT SetByte(LONG index, BYTE value) = 0;
  virtual HRESULT SetFormat(LONG layout, LONG options, LONG width, LONG height) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclIcon, "{99744E1F-A423-436A-920D-72424C0054A3}")

// The bulk clear service: one request to the phone that clears the phone memory's contacts
// and resets every caller group (the SIM is left as it is). Created on each use by
// CLSID_QclBulkClearService, like the cached services.
//
// The phonebook clear request: a QclRequest {0, 3, 1, 0, 2, data} with data {0x19, 0x03},
// count 1, a QclReplySelector {3, 0x1A, {0, 0}, 0} and an empty QclReply.
struct QclRequest {
  BYTE device;       // 0: the phone
  BYTE resource;     // 3: the phonebook
  BYTE version;      // 1
  BYTE reserved;     // 0
  USHORT length;     // bytes at data
  const BYTE* data;  // 0x19 (clear) 0x03 (phone memory and caller groups)
};
struct QclReplySelector {
  BYTE resource;     // 3: the phonebook
  BYTE message;      // 0x1A: the clear's reply
  BYTE reserved[2];  // 0, 0
  DWORD flags;       // 0
};
struct QclReply {
  DWORD resource;
  DWORD length;      // bytes at data
  BYTE* data;        // allocated with CoTaskMemAlloc; the caller frees it with CoTaskMemFree
};

struct IQclBulkClearService : IUnknown {
  // Sends count requests and fills reply with the answer; result is the number of replies.
  virtual HRESULT SendRequest(const QclRequest* requests, LONG count, const QclReplySelector* selector,
                              QclReply* reply, LONG* result) = 0;
  virtual HRESULT GetAdapterError(LONG* error) = 0;
};
TSL_INTERFACE_ID(IQclBulkClearService, "{5F57DE47-F93F-43B7-BF1B-E9A637820F46}")
inline constexpr CLSID CLSID_QclBulkClearService = ::tsl::com::MakeGuid("{18CD2993-6D82-4141-B3FB-D5D7772E86D3}");
