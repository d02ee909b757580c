// The folders tslctl writes people's data into: made private, whatever the umask.
#pragma once

#include <filesystem>
#include <string>

namespace tslctl {

// Makes `dir`, and every folder above it that is missing, with mode 0700. A folder that exists
// keeps its mode; when others can read or enter it, a warning on standard error names it once.
// Throws CFailure "COMMAND: cannot create DIR: why", or "COMMAND: DIR is not a folder".
void MakePrivateFolder(const std::filesystem::path& dir, const std::string& command);

}  // namespace tslctl
