// The system's message texts, in place of the platform's message tables: the English text of
// every HRESULT and Win32 code the engine can meet, each ending in CR LF as the system gives it.
// A Win32 code and its HRESULT (facility WIN32) share one text; a code without a text has none.
#pragma once

#include <string>

#include "platform/hresult.h"
#include "platform/types.h"

inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
inline constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

inline constexpr WORD LANG_NEUTRAL = 0x00;
inline constexpr WORD LANG_ENGLISH = 0x09;
inline constexpr WORD SUBLANG_NEUTRAL = 0x00;
inline constexpr WORD SUBLANG_DEFAULT = 0x01;
inline constexpr WORD SUBLANG_SYS_DEFAULT = 0x02;

constexpr DWORD MAKELANGID(WORD primary, WORD sub) { return (static_cast<DWORD>(sub) << 10) | primary; }

inline constexpr DWORD LANG_USER_DEFAULT = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);
inline constexpr DWORD LANG_SYSTEM_DEFAULT = MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT);

// The system's text for messageId (an HRESULT or a Win32 code), or "" when it has none.
std::string SystemMessageText(DWORD messageId);

// Only FORMAT_MESSAGE_FROM_SYSTEM is served; source and arguments are not used (no system text
// takes inserts) and every language gets the English texts. The text goes to *buffer; without
// FORMAT_MESSAGE_ALLOCATE_BUFFER it must fit in size characters with its terminating zero.
// Returns the number of characters, or 0 with the last error set: ERROR_MR_MID_NOT_FOUND when
// the system has no text, ERROR_INSUFFICIENT_BUFFER, or ERROR_INVALID_PARAMETER.
DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId, std::string* buffer,
                     DWORD size, void* arguments);
