// File attributes, file search and file operations with the platform's names and results: BOOL
// (or a handle) back, and on failure the calling thread's last error (GetLastError) set to the
// Win32 code of the failure. Paths are UTF-8 with '/' separators; there are no drives.
#pragma once

#include <string>

#include "platform/hresult.h"
#include "platform/types.h"

using HANDLE = void*;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

inline constexpr DWORD MAX_PATH = 260;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;

// Read-only is a file without any write permission bit; a plain writable file is NORMAL.
DWORD GetFileAttributesA(const char* path);
// READONLY takes every write bit away; any set without READONLY gives the owner the write bit back.
BOOL SetFileAttributesA(const char* path, DWORD attributes);

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes = 0;
  DWORD nFileSizeHigh = 0;
  DWORD nFileSizeLow = 0;
  std::string cFileName;  // the name only, without its directory
};

// Search for the names that match the last component of pattern, where '*' stands for any run of
// characters and '?' for one, compared without regard to ASCII case; a trailing ".*" also matches
// names without an extension ("*.*" matches every name). "." and ".." are never reported; the
// names come in sorted order. No match: INVALID_HANDLE_VALUE and ERROR_FILE_NOT_FOUND; a missing
// directory: ERROR_PATH_NOT_FOUND. FindNextFileA fails with ERROR_NO_MORE_FILES at the end.
// Every handle FindFirstFileA gives must be closed with FindClose.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE find);

// As on the platform, a read-only file is neither deleted nor replaced: ERROR_ACCESS_DENIED.
BOOL DeleteFileA(const char* path);
// Without MOVEFILE_REPLACE_EXISTING an existing target fails with ERROR_ALREADY_EXISTS; across
// file systems the file is copied only with MOVEFILE_COPY_ALLOWED.
BOOL MoveFileExA(const char* from, const char* to, DWORD flags);
BOOL CreateDirectoryA(const char* path, void* securityAttributes = nullptr);
BOOL RemoveDirectoryA(const char* path);

// Split a path into drive (always empty here), directory (with its trailing '/'), file name and
// extension (from the last '.' of the name, with the dot). Any output may be null.
void _splitpath(const char* path, std::string* drive, std::string* dir, std::string* fname, std::string* ext);
// The reverse: a '/' is added after a directory that lacks it and a '.' before an extension that
// lacks it. Any input may be null.
void _makepath(std::string* path, const char* drive, const char* dir, const char* fname, const char* ext);

namespace tsl::platform {
// The Win32 code of an errno from a call on path: as Win32FromErrno, but a missing file whose
// directory is missing too is ERROR_PATH_NOT_FOUND, as the platform reports it.
DWORD Win32FromPathErrno(int err, const char* path);
}  // namespace tsl::platform
