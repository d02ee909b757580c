// The content of the engine's type library as constant data: what a client or a tool reads
// to learn names, dispatch identifiers, parameter directions and help strings.
#pragma once

#include <span>

#include "platform/guid.h"
#include "platform/types.h"
#include "tsleng/ITSLEngine.h"

namespace tsleng::typelib {

// A property that can be read and written has two Method rows with the same name and dispatch
// identifier; only this value tells them apart, so a lookup by name or identifier alone is
// ambiguous.
enum class Invoke { Method, PropertyGet, PropertyPut };

// Types are spelled as the library declares them, not as the C++ header does: the filename of
// ReadFile is "BSTR" here but const BSTR& in ITSLEngine.h.
struct Param {
  const char* name;       // "" where the library names none
  const char* type;
  const char* direction;  // "in", "out", "in, out", "out, retval", or "" when none is given
};

// The span does not own its parameters. It points into one of the constant arrays below, which
// live as long as the program; a method without parameters has an empty span.
struct Method {
  const char* name;
  LONG dispId;
  Invoke invoke;
  std::span<const Param> params;
  const char* helpString;
};

// The identifier is held by address, so a reader compares the GUID it points to, not the pointer.
struct Interface {
  const char* name;
  const IID* iid;
  const char* base;
  // True for ITSLEngine and false for ITSLEngineNotify, so a reader cannot assume one answer for
  // the whole library.
  bool oleAutomation;
  const char* helpString;
  std::span<const Method> methods;  // in vtable order, after the three of IUnknown
};

struct EnumMember {
  const char* name;
  LONG value;
  const char* helpString;  // null when the library gives none
};

// Both pointers can be null independently of the members: MediaType and DevNotifyOpt have neither
// identifier nor help string, so check before dereferencing or printing.
struct Enumeration {
  const char* name;
  const GUID* uuid;        // null when the enumeration has no identifier
  const char* helpString;  // null when the library gives none
  std::span<const EnumMember> members;
};

// The parameter arrays come before the method tables because the spans there take their address
// and length. Adding an element to an array changes the span's length with no count to update.
inline constexpr Param kStateParams[] = {{"State", "TSLEngState*", "out, retval"}};
inline constexpr Param kPhoneInfoParams[] = {
    {"PhoneId", "BSTR*", "in, out"}, {"PhoneType", "BSTR*", "in, out"}, {"MediaType", "MediaType*", "in, out"}};
// Shared by QueryMemory and QuerySupport, so an edit here changes both signatures.
inline constexpr Param kItemParams[] = {{"item", "TSLEngItem", "in"}};
inline constexpr Param kSelectParams[] = {{"item", "TSLEngItem", "in"}, {"checked", "VARIANT_BOOL", "in"}};
inline constexpr Param kCancelParams[] = {{"cancelStarted", "VARIANT_BOOL*", "out, retval"}};
// Shared by ReadFile and WriteFile.
inline constexpr Param kFileParams[] = {{"item", "TSLEngItem", "in"}, {"filename", "BSTR", "in"}};
inline constexpr Param kGetDateTimeParams[] = {{"pDateTime", "DATE*", "out, retval"}};
// The setter's parameter has no name, so code that prints a signature has to cope with an empty
// one.
inline constexpr Param kPutDateTimeParams[] = {{"", "DATE", "in"}};
inline constexpr Param kSimParams[] = {{"item", "TSLEngItem", "in"}, {"IsWrittenToSim", "VARIANT_BOOL*", "out, retval"}};

// A row's index plus 3, for the methods of IUnknown, is its vtable slot: State is row 0 and slot
// 3, the PhoneDateTime setter is row 13 and slot 16. The dispatch identifier is not a substitute
// for the index. It is the index plus 1 up to the PhoneDateTime getter (row 12, identifier 13),
// but the setter repeats 13, so IsWrittenToSim in row 14 has identifier 14.
inline constexpr Method kEngineMethods[] = {
    {"State", 1, Invoke::PropertyGet, kStateParams, "Engine's current state."},
    {"GetPhoneInfo", 2, Invoke::Method, kPhoneInfoParams, "Returns information about the current phone and connection."},
    {"Initialize", 3, Invoke::Method, {}, "Clears Engine's memory and data item selections."},
    {"QueryMemory", 4, Invoke::Method, kItemParams, "Queries if the specified data item is available in Engine's memory."},
    {"QuerySupport", 5, Invoke::Method, kItemParams, "Queries if the given data item is supported in the current connected phone."},
    {"Select", 6, Invoke::Method, kSelectParams, "Marks or clears the selection of an item and its sub-items."},
    {"ErasePhone", 7, Invoke::Method, {}, "Erases selected data from a phone."},
    {"ReadPhone", 8, Invoke::Method, {}, "Transfers selected data from a phone to Engine's memory."},
    {"WritePhone", 9, Invoke::Method, {}, "Transfers seelcted data from Engine's memory to a phone."},
    {"Cancel", 10, Invoke::Method, kCancelParams, "Cancels current asynchronous task started with ErasePhone, ReadPhone or WritePhone."},
    {"ReadFile", 11, Invoke::Method, kFileParams, "Tranfers data from a CSV file to Engine's memory."},
    {"WriteFile", 12, Invoke::Method, kFileParams, "Tranfers data from Engine's memory to a CSV file."},
    {"PhoneDateTime", 13, Invoke::PropertyGet, kGetDateTimeParams, "Gets date and time of phone's clock."},
    {"PhoneDateTime", 13, Invoke::PropertyPut, kPutDateTimeParams, "Sets date and time of phone's clock."},
    {"IsWrittenToSim", 14, Invoke::Method, kSimParams, "Returns the usage of SIM as the target for the item during a WritePhone call."},
};

inline constexpr Param kAdapterErrorParams[] = {{"qclAdapterError", "long", "in"}, {"item", "TSLEngItem", "in"}};
// Shared by QueryMemoryResp and QuerySupportResp, whose signatures are the same.
inline constexpr Param kQueryRespParams[] = {
    {"queryItem", "TSLEngItem", "in"}, {"foundItem", "TSLEngItem", "in"}, {"parentItem", "TSLEngItem", "in"}};
inline constexpr Param kProgressParams[] = {{"total", "long", "in"}, {"current", "long", "in"}, {"item", "TSLEngItem", "in"}};
inline constexpr Param kDeviceNotifyParams[] = {{"val", "DevNotifyOpt", "in"}};
// Both directions are empty because the library gives none for this event; a reader must not take
// an empty direction for a missing parameter.
inline constexpr Param kStateChangedParams[] = {{"oldState", "TSLEngState", ""}, {"newState", "TSLEngState", ""}};
inline constexpr Param kComErrorParams[] = {
    {"Error", "long", "in"}, {"ErrorInfo", "IErrorInfo*", "in"}, {"item", "TSLEngItem", "in"}};

// No event shares an identifier with another, so here the identifier is always the row's index
// plus 1.
inline constexpr Method kNotifyMethods[] = {
    {"AdapterError", 1, Invoke::Method, kAdapterErrorParams, "Event is raised when an error occurs while accessing a QCL adapter."},
    {"QueryMemoryResp", 2, Invoke::Method, kQueryRespParams, "Event is raised when a data item has been found by QueryMemory method."},
    {"QuerySupportResp", 3, Invoke::Method, kQueryRespParams, "Event is raised when a data item has been found by QuerySupport method."},
    {"ProgressResp", 4, Invoke::Method, kProgressParams, "Event is raised as a erase/read/write phone task progresses."},
    {"DeviceNotify", 5, Invoke::Method, kDeviceNotifyParams, "Event is raised when a phone is attached, disconnected or removed."},
    {"StateChanged", 6, Invoke::Method, kStateChangedParams, "Event is raised when the value of Engine's state property changes."},
    {"ComError", 7, Invoke::Method, kComErrorParams, "Event is raised when a _com_error exception occurs while accessing a QCL adapter."},
};

// Each row ties a name to the identifier that ITSLEngine.h defines and to its method table.
// Library refers to these rows by name, so a renamed interface must be renamed in kLibrary too.
inline constexpr Interface kInterfaces[] = {
    {"ITSLEngine", &IID_ITSLEngine, "IUnknown", true, "ITSLEngine Interface", kEngineMethods},
    {"ITSLEngineNotify", &IID_ITSLEngineNotify, "IUnknown", false, "ITSLEngineNotify Interface", kNotifyMethods},
};

// The values start at -1, so a state's index is its value plus 1: TSL_ENG_STATE_IDLE has value 3
// and stands at index 4. Search by value rather than indexing with it.
inline constexpr EnumMember kStateMembers[] = {
    {"TSL_ENG_STATE_UNKNOWN", -1, "Engine is unknown."},
    {"TSL_ENG_STATE_STARTING_UP", 0, "Engine is starting up."},
    {"TSL_ENG_STATE_SHUTTING_DOWN", 1, "Engine is shutting down."},
    {"TSL_ENG_STATE_FATAL_ERROR", 2, "Engine can not ."},
    {"TSL_ENG_STATE_IDLE", 3, "Engine is idle."},
    {"TSL_ENG_STATE_READING_PHONE", 4, "Engine is transferring data from a phone."},
    {"TSL_ENG_STATE_READING_FILE", 5, "Engine is transferring data from a file"},
    {"TSL_ENG_STATE_WRITING_PHONE", 6, "Engine is transferring data to a phone."},
    {"TSL_ENG_STATE_WRITING_FILE", 7, "Engine is transferring data to a file."},
    {"TSL_ENG_STATE_ERASING_PHONE", 8, "Engine is erasing data from a phone."},
    {"TSL_ENG_STATE_QUERYING_MEMORY", 9, "Engine is querying read data items."},
    {"TSL_ENG_STATE_QUERYING_SUPPORT", 10, "Engine is querying supported data items."},
    {"TSL_ENG_STATE_SELECTING", 11, "Engine is selecting data."},
    {"TSL_ENG_STATE_CANCELING", 12, "Engine is canceling an asynchronous task."},
    {"TSL_ENG_STATE_INITIALIZING", 13, "Engine is clearing its memory and selections."},
    {"TSL_ENG_STATE_GETTINGPHONEINFO", 14, "Engine is retrieving phone info."},
    {"TSL_ENG_STATE_GETTING_PHONEDATETIME", 15, "Engine is getting date and time of phone's clock."},
    {"TSL_ENG_STATE_SETTING_PHONEDATETIME", 16, "Engine is setting date and time of phone's clock."},
    {"TSL_ENG_STATE_QUERYING_SIM_USAGE", 17, "Querying usage of SIM"},
};

// Here value and index agree, unlike in the state and device tables, and no member has a help
// string.
inline constexpr EnumMember kMediaTypeMembers[] = {
    {"MEDIA_UNKNOWN", 0, nullptr}, {"MEDIA_DRIVER", 1, nullptr},    {"MEDIA_RS232", 2, nullptr},
    {"MEDIA_IRDA", 3, nullptr},    {"MEDIA_BLUETOOTH", 4, nullptr}, {"MEDIA_USB", 5, nullptr},
};

// UNKNOWN is -1 and comes first, so ATTACHED with value 0 stands at index 1.
inline constexpr EnumMember kDevNotifyMembers[] = {
    {"UNKNOWN", -1, nullptr}, {"ATTACHED", 0, nullptr}, {"REMOVED", 1, nullptr}, {"DISCONNECTED", 2, nullptr}};

// Each TSL_ENG_ITEM line of the list becomes one member: the name is turned into text behind the
// prefix and the id becomes the value. The parent is dropped here, while kCatalogue in
// TSLEngineCatalogue.h keeps it. That header defines the same macro with another body, and
// tsleng.h includes both, so the list has to undefine the macro at its end.
inline constexpr EnumMember kItemMembers[] = {
#define TSL_ENG_ITEM(name, id, parent, help) {"TSL_ENG_ITEM_" #name, id, help},
#include "tsleng/TSLEngineItems.def"
};

// The item members come from the shared list, but the other three tables are written by hand and
// must be kept equal to the enumerations they describe.
inline constexpr Enumeration kEnumerations[] = {
    {"TSLEngState", &GUID_TSLEngState, "TSLEngine states", kStateMembers},
    {"MediaType", nullptr, nullptr, kMediaTypeMembers},
    {"DevNotifyOpt", nullptr, nullptr, kDevNotifyMembers},
    {"TSLEngItem", &GUID_TSLEngItem, "TSLEngine data items", kItemMembers},
};

// The root that a reader starts from; interfaces and enumerations are reached through its spans,
// methods and parameters through theirs.
struct Library {
  const char* name;
  const GUID* libid;
  WORD majorVersion;
  WORD minorVersion;
  LCID lcid;
  const char* helpString;
  const char* coclassName;
  const CLSID* clsid;
  const char* coclassHelpString;
  // This and the next field are names, not pointers: to get the description, look for the row of
  // that name in interfaces. The default source is the interface the engine calls and the client
  // implements.
  const char* defaultInterface;
  const char* defaultSource;
  std::span<const Interface> interfaces;
  std::span<const Enumeration> enumerations;
};

// Stands last because it takes the addresses of the tables above. The initialiser is positional,
// so a field added to Library in the middle shifts every value after it.
inline constexpr Library kLibrary = {
    "QuendaTesselEngine", &LIBID_QuendaTesselEngine, 1, 0, 0x409, "Quenda Tessel Engine",
    "TSLEngine", &CLSID_TSLEngine, "Quenda Tessel Engine", "ITSLEngine", "ITSLEngineNotify",
    kInterfaces, kEnumerations,
};

}  // namespace tsleng::typelib
