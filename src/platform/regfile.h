// The registry's data as a tree, and its ".reg" text form: the parser that reads a file into a
// tree and the writer that gives the stable text of a tree (keys and values sorted by name).
// Names compare case-insensitively (ASCII) and keep the case they were created with.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace tsl::registry {

inline constexpr std::string_view kRegFileHeader = "Windows Registry Editor Version 5.00";

// The deepest a key may lie below its root, as on the platform. Every walk over the tree (copy,
// comparison, text form) recurses by key depth, so the limit is what keeps them on the stack.
inline constexpr std::size_t kMaxKeyDepth = 512;

// Case-insensitive (ASCII) three-way comparison of key or value names.
int CompareNames(std::string_view a, std::string_view b);

struct RegValue {
  std::string name;  // empty: the key's default value
  DWORD type = 0;
  std::vector<BYTE> data;  // string types hold UTF-8 text with its terminating NUL(s)
  bool operator==(const RegValue&) const = default;
};

struct RegKey {
  std::string name;
  std::vector<RegValue> values;  // sorted by CompareNames
  std::vector<RegKey> subkeys;   // sorted by CompareNames

  RegKey* Find(std::string_view subkey);
  const RegKey* Find(std::string_view subkey) const;
  RegKey* FindPath(const std::vector<std::string>& path);
  const RegKey* FindPath(const std::vector<std::string>& path) const;
  RegKey& Add(std::string_view subkey);  // the existing subkey, or a new one
  bool Remove(std::string_view subkey);  // with its whole subtree

  const RegValue* FindValue(std::string_view value) const;
  void SetValue(RegValue value);  // an existing value keeps the case of its name
  bool RemoveValue(std::string_view value);

  bool operator==(const RegKey&) const = default;
};

// The roots in the order the file lists them.
enum class RootKey { ClassesRoot, LocalMachine };

struct RegTree {
  std::array<RegKey, 2> roots{RegKey{"HKEY_CLASSES_ROOT", {}, {}}, RegKey{"HKEY_LOCAL_MACHINE", {}, {}}};
  RegKey& Root(RootKey root) { return roots[static_cast<std::size_t>(root)]; }
  const RegKey& Root(RootKey root) const { return roots[static_cast<std::size_t>(root)]; }
  bool operator==(const RegTree&) const = default;
};

// Splits "HKEY_LOCAL_MACHINE\Software\Key" (also "HKLM\...", "HKCR\...") into its root and key
// names; false for an unknown root or an empty name.
bool ParseKeyPath(std::string_view keyPath, RootKey& root, std::vector<std::string>& names);

// Applies the ".reg" text to `tree` (sections create keys, "[-...]" deletes them, "name"=-
// deletes a value). On failure returns false with `error` = "<fileName>, line <n>: <what>";
// the tree may then be partly changed, so callers parse into a copy they can drop.
bool ParseRegText(std::string_view text, std::string_view fileName, RegTree& tree, std::string& error);

// The whole tree as ".reg" text. A root gets a section only when it has values of its own.
std::string FormatRegText(const RegTree& tree);

// One key and its subtree as ".reg" text; fullName is the key's path from its root.
std::string FormatRegSubtree(std::string_view fullName, const RegKey& key);

}  // namespace tsl::registry
