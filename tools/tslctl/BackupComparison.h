// What a phone holds after a copy, set against what was read from the other phone, backup file
// by backup file. The engine converts records between phone generations as it writes and does
// not say what it changed, so this is how a person learns what a copy dropped or altered.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tslctl {

// One line per difference of the backup file `fileName` in `read` (what was read from the first
// phone) and in `written` (what the second phone gave back after the write), each starting with
// the file's name; none when every record came back as it was read. A record is a line of the
// file: its kind (the PIT name) and its fields (value PIT and text). Records that came back
// whole, in any order and with their fields in any order, are no difference. Records of a kind
// that came back otherwise are set side by side (by a leading field that tells them apart, else
// in their order when as many came back as were read) and each field named that was dropped,
// changed or added; records of kinds the second phone
// holds none of, beside records of kinds new to it, are checked for their texts; what is left
// did not come back, or is the second phone's own. Passwords are named, never shown. A missing
// file counts as one without records. Throws CFailure when a file cannot be read.
std::vector<std::string> CompareBackupFile(const std::filesystem::path& read, const std::filesystem::path& written,
                                           const std::string& fileName);

}  // namespace tslctl
