// The registry: HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT kept in one file in the ".reg" text
// format ("Windows Registry Editor Version 5.00"). The file's path comes from the environment
// variable TSL_REGISTRY, else a per-user default ($XDG_CONFIG_HOME or ~/.config, then
// "tessel/registry.reg"). Reads are served from a cache that is reloaded when the file changed
// on disk, so a change another process made is seen; every write replaces the file atomically
// (temporary file, then rename) under an advisory lock, so no reader ever sees a torn file.
//
// The functions keep the Win32 names and argument order and return Win32 codes
// (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND for a missing key or value, ERROR_MORE_DATA ...).
#pragma once

#include <string>

#include "platform/hresult.h"
#include "platform/types.h"

struct RegKeyHandle;  // opaque
using HKEY = RegKeyHandle*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LPCSTR = const char*;
using LPSTR = char*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;

// The two predefined roots; they need no opening and closing them does nothing.
extern const HKEY HKEY_CLASSES_ROOT;
extern const HKEY HKEY_LOCAL_MACHINE;

// Access rights (kept for the callers' sake; the file registry grants every right).
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Dispositions of RegCreateKeyExA.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;

// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist. A null or empty subKey
// opens a new handle to `key` itself.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM sam, PHKEY result);

// Opens the key, creating it and every missing parent; disposition (may be null) tells which.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM sam,
                     void* securityAttributes, PHKEY result, LPDWORD disposition);

// Reads a value; a null or empty name is the key's default value. type, data and size may each
// be null. With data null, *size receives the size needed. With *size too small, *size receives
// the size needed and the result is ERROR_MORE_DATA. REG_SZ data include their terminating NUL.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);

// Writes a value (REG_SZ: data is the text with its NUL; REG_DWORD: 4 bytes, little-endian).
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);

LONG RegDeleteValueA(HKEY key, LPCSTR valueName);

// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some).
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);

// Deletes a key with its whole subtree; with a null subKey, deletes the subtree and values of `key`.
LONG RegDeleteTreeA(HKEY key, LPCSTR subKey);

// Enumerates the subkeys of a key by index, in name order; ERROR_NO_MORE_ITEMS past the last one.
// *nameSize is the buffer's size in chars; on success it receives the name's length without
// the NUL, on ERROR_MORE_DATA the buffer size needed (with the NUL). Keys have no class (an
// empty one is returned) and lastWriteTime is not kept (left untouched).
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR keyClass,
                   LPDWORD classSize, void* lastWriteTime);

// Enumerates the values of a key by index, in name order (the default value first); name and
// data as in RegEnumKeyExA and RegQueryValueExA. ERROR_NO_MORE_ITEMS past the last one.
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize);

// Makes every change of the key durable (writes are already durable when they return).
LONG RegFlushKey(HKEY key);

LONG RegCloseKey(HKEY key);

// Convenience forms used by registration code and tools.
namespace tsl::registry {

// Path of the registry file in use (TSL_REGISTRY, else the per-user default).
std::string RegistryPath();

// The message of the last failed load of the registry file ("<file>, line <n>: <what>" for a
// malformed one, while reads and writes answer ERROR_BADDB); empty once the file loads.
std::string LastLoadError();

// What went wrong last, naming the file: the load error while the file is malformed or cannot be
// read, else the cause of the last failed write ("cannot write the registry file F: Access is
// denied."); empty when neither failed.
std::string LastFailure();

// Adds every key and value of a ".reg" text file to the registry (keys written as
// "[-HKEY_...\Key]" are deleted) in one write. A malformed file is refused whole with
// ERROR_INVALID_DATA and a message that names the file and the line; nothing is changed then.
// errorMessage (may be null) receives the reason of any failure, and is cleared on success.
LONG ImportRegFile(const std::string& path, std::string* errorMessage);

// Writes the subtree of a key ("HKEY_LOCAL_MACHINE\\Software\\...", or a root alone) as a
// ".reg" text file.
LONG ExportRegFile(const std::string& keyPath, const std::string& path);

}  // namespace tsl::registry
