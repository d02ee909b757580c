// Where the client finds its modules and data, their registration, and the default phone.
#pragma once

#include <filesystem>
#include <string>

namespace tslctl {

// The modules beside the program: <program dir>/../lib/<name> (the library directory of the
// build tree or the installed prefix).
std::filesystem::path ModulePath(const std::string& fileName);
// The shipped data: <program dir>/../share/tessel/<name>.
std::filesystem::path DataPath(const std::string& fileName);

// Registers both modules (their DllRegisterServer) and imports the default model table.
// Throws CFailure.
void RegisterAll();
// Removes both modules' registration (their DllUnregisterServer). Throws CFailure.
void UnregisterAll();
enum class Registration { Kept, FirstUse, Renewed };
// Registers when the registry lacks a module's registration (or names another build's module)
// or the model table, or was made from other module files than these (an upgrade may bring new
// classes); says whether it did, and whether any registration had been noted before.
Registration EnsureRegistered();

// The phone image to attach: `chosen` when given, else $TSL_PHONE_IMAGE, else the per-user copy
// of the demo phone ($XDG_DATA_HOME or ~/.local/share, then tessel/phone.json), made on first
// use, which `madeCopy` tells.
std::filesystem::path PhoneImage(const std::string& chosen, bool& madeCopy);

}  // namespace tslctl
