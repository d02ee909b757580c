/*
 * Finds the English text of a Win32 code or HRESULT in a constant table and hands it out in two
 * ways. Both SystemMessageText and FormatMessageA go through Lookup, which first folds a
 * facility-WIN32 HRESULT to its plain code and then does a binary search by id. SystemMessageText
 * reports an unknown code as an empty string, while FormatMessageA returns 0 and leaves the reason
 * in the thread's last error. The table is read-only and checked at compile time, so the lookup
 * needs no set-up and no lock.
 */
#include "platform/messages.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// One table row. The text is a view of a string literal, which lives as long as the program, so
// Lookup can return it without copying and the view stays valid for its callers.
struct Message {
  // Unsigned, so the HRESULTs with the top bit set sort after the Win32 codes; as signed numbers
  // they would come first.
  DWORD id;
  std::string_view text;
};

// Sorted by id. Win32 codes stand for themselves and for their facility-WIN32 HRESULTs.
constexpr std::array kMessages{
    Message{0, "The operation completed successfully.\r\n"},
    Message{1, "Incorrect function.\r\n"},
    Message{2, "The system cannot find the file specified.\r\n"},
    Message{3, "The system cannot find the path specified.\r\n"},
    Message{4, "The system cannot open the file.\r\n"},
    Message{5, "Access is denied.\r\n"},
    Message{6, "The handle is invalid.\r\n"},
    Message{8, "Not enough memory resources are available to process this command.\r\n"},
    Message{13, "The data is invalid.\r\n"},
    Message{14, "Not enough memory resources are available to complete this operation.\r\n"},
    Message{15, "The system cannot find the drive specified.\r\n"},
    Message{16, "The directory cannot be removed.\r\n"},
    Message{17, "The system cannot move the file to a different disk drive.\r\n"},
    Message{18, "There are no more files.\r\n"},
    Message{19, "The media is write protected.\r\n"},
    Message{21, "The device is not ready.\r\n"},
    Message{23, "Data error (cyclic redundancy check).\r\n"},
    Message{25, "The drive cannot locate a specific area or track on the disk.\r\n"},
    Message{29, "The system cannot write to the specified device.\r\n"},
    Message{30, "The system cannot read from the specified device.\r\n"},
    Message{31, "A device attached to the system is not functioning.\r\n"},
    Message{32, "The process cannot access the file because it is being used by another process.\r\n"},
    Message{33, "The process cannot access the file because another process has locked a portion of the file.\r\n"},
    Message{38, "Reached the end of the file.\r\n"},
    Message{39, "The disk is full.\r\n"},
    Message{50, "The request is not supported.\r\n"},
    Message{80, "The file exists.\r\n"},
    Message{82, "The directory or file cannot be created.\r\n"},
    Message{87, "The parameter is incorrect.\r\n"},
    Message{109, "The pipe has been ended.\r\n"},
    Message{110, "The system cannot open the device or file specified.\r\n"},
    Message{112, "There is not enough space on the disk.\r\n"},
    Message{120, "This function is not supported on this system.\r\n"},
    Message{122, "The data area passed to a system call is too small.\r\n"},
    Message{123, "The filename, directory name, or volume label syntax is incorrect.\r\n"},
    Message{126, "The specified module could not be found.\r\n"},
    Message{127, "The specified procedure could not be found.\r\n"},
    Message{131, "An attempt was made to move the file pointer before the beginning of the file.\r\n"},
    Message{145, "The directory is not empty.\r\n"},
    Message{155, "Cannot create another thread.\r\n"},
    Message{161, "The specified path is invalid.\r\n"},
    Message{164, "No more threads can be created in the system.\r\n"},
    Message{170, "The requested resource is in use.\r\n"},
    Message{183, "Cannot create a file when that file already exists.\r\n"},
    Message{206, "The filename or extension is too long.\r\n"},
    Message{234, "More data is available.\r\n"},
    Message{258, "The wait operation timed out.\r\n"},
    Message{259, "No more data is available.\r\n"},
    Message{267, "The directory name is invalid.\r\n"},
    Message{995, "The I/O operation has been aborted because of either a thread exit or an application request.\r\n"},
    Message{998, "Invalid access to memory location.\r\n"},
    Message{1009, "The configuration registry database is corrupt.\r\n"},
    Message{1010, "The configuration registry key is invalid.\r\n"},
    Message{1011, "The configuration registry key could not be opened.\r\n"},
    Message{1012, "The configuration registry key could not be read.\r\n"},
    Message{1013, "The configuration registry key could not be written.\r\n"},
    Message{1015,
            "The registry is corrupted. The structure of one of the files containing registry data is corrupted, "
            "or the system's memory image of the file is corrupted, or the file could not be recovered because the "
            "alternate copy or log was absent or corrupted.\r\n"},
    Message{1018, "Illegal operation attempted on a registry key that has been marked for deletion.\r\n"},
    Message{1117, "The request could not be performed because of an I/O device error.\r\n"},
    Message{1131, "A potential deadlock condition has been detected.\r\n"},
    Message{1168, "Element not found.\r\n"},
    Message{1223, "The operation was canceled by the user.\r\n"},
    Message{1444, "The thread identifier is invalid.\r\n"},
    Message{1460, "This operation returned because the timeout period expired.\r\n"},
    Message{0x8000000A, "The data necessary to complete this operation is not yet available.\r\n"},
    Message{0x80004001, "Not implemented\r\n"},
    Message{0x80004002, "No such interface supported\r\n"},
    Message{0x80004003, "Invalid pointer\r\n"},
    Message{0x80004004, "Operation aborted\r\n"},
    Message{0x80004005, "Unspecified error\r\n"},
    Message{0x8000FFFF, "Catastrophic failure\r\n"},
    Message{0x80010106, "Cannot change thread mode after it is set.\r\n"},
    Message{0x8001010E, "The application called an interface that was marshalled for a different thread.\r\n"},
    Message{0x80020001, "Unknown interface.\r\n"},
    Message{0x80020003, "Member not found.\r\n"},
    Message{0x80020004, "Parameter not found.\r\n"},
    Message{0x80020005, "Type mismatch.\r\n"},
    Message{0x80020006, "Unknown name.\r\n"},
    Message{0x80020007, "No named arguments.\r\n"},
    Message{0x80020008, "Bad variable type.\r\n"},
    Message{0x80020009, "Exception occurred.\r\n"},
    Message{0x8002000A, "Out of present range.\r\n"},
    Message{0x8002000B, "Invalid index.\r\n"},
    Message{0x8002000D, "Memory is locked.\r\n"},
    Message{0x8002000E, "Invalid number of parameters.\r\n"},
    Message{0x8002000F, "Parameter not optional.\r\n"},
    Message{0x80020012, "Division by zero.\r\n"},
    Message{0x8002801C, "Error accessing the OLE registry.\r\n"},
    Message{0x8002801D, "Library not registered.\r\n"},
    Message{0x8002802B, "Element not found.\r\n"},
    Message{0x80029C4A, "Error loading type library/DLL.\r\n"},
    Message{0x80040110, "Class does not support aggregation (or class object is remote)\r\n"},
    Message{0x80040111, "ClassFactory cannot supply requested class\r\n"},
    Message{0x80040150, "Could not read key from registry\r\n"},
    Message{0x80040151, "Could not write key to registry\r\n"},
    Message{0x80040152, "Could not find the key in the registry\r\n"},
    Message{0x80040153, "Invalid value for registry\r\n"},
    Message{0x80040154, "Class not registered\r\n"},
    Message{0x80040155, "Interface not registered\r\n"},
    Message{0x800401F0, "CoInitialize has not been called.\r\n"},
    Message{0x800401F1, "CoInitialize has already been called.\r\n"},
    Message{0x800401F3, "Invalid class string\r\n"},
    Message{0x800401F8, "DLL for class not found\r\n"},
    Message{0x800401F9, "Error in the DLL\r\n"},
    Message{0x800401FD, "Object is not connected to server\r\n"},
    Message{0x80080005, "Server execution failed\r\n"},
};
// The binary search in Lookup finds rows only if the ids ascend, so a row put in the wrong place
// stops the build. Equal ids would pass this check, and Lookup would then give the first of them.
static_assert(std::is_sorted(kMessages.begin(), kMessages.end(),
                             [](const Message& a, const Message& b) { return a.id < b.id; }));

// Returns an empty view for a code that has no row; since each row has a non-empty text, empty can
// only mean not found.
std::string_view Lookup(DWORD id) {
  // An HRESULT whose upper half is 0x8007 is cut down to its low 16 bits: 0x80070005 becomes 5 and
  // gives "Access is denied." Others keep all their bits, so 0x80020005 is looked up as it stands
  // and gives "Type mismatch." instead.
  if ((id & 0xFFFF0000u) == (0x80000000u | (FACILITY_WIN32 << 16))) id &= 0xFFFFu;
  // Gives the first row whose id is not below the wanted one, which need not be a match: for 7,
  // which has no row, it stops at 8.
  auto it = std::lower_bound(kMessages.begin(), kMessages.end(), id,
                             [](const Message& m, DWORD key) { return m.id < key; });
  // The end test must come first, because an id above the last row gives end(), which must not be
  // dereferenced.
  return it != kMessages.end() && it->id == id ? it->text : std::string_view{};
}

}  // namespace

// Copies the text, with its CR LF, into a string the caller owns and leaves the last error alone.
std::string SystemMessageText(DWORD messageId) { return std::string(Lookup(messageId)); }

DWORD FormatMessageA(DWORD flags, const void*, DWORD messageId, DWORD, std::string* buffer, DWORD size, void*) {
  // FROM_STRING is refused even together with FROM_SYSTEM. Flags 0x1200 (FROM_SYSTEM with
  // IGNORE_INSERTS) pass, 0x1400 (FROM_SYSTEM with FROM_STRING) do not. The other flags have no
  // part in this test.
  if (!buffer || !(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & FORMAT_MESSAGE_FROM_STRING)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string_view text = Lookup(messageId);
  if (text.empty()) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  // Equality fails too, since one character is kept for the terminating zero: the 19 characters of
  // "Access is denied." with CR LF need a size of at least 20. With ALLOCATE_BUFFER the size is
  // not looked at.
  if (!(flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) && text.size() >= size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The only write to *buffer, so a call that returns 0 leaves the caller's string as it was.
  buffer->assign(text);
  // The count includes CR LF but not the terminating zero.
  return static_cast<DWORD>(text.size());
}
