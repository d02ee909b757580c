// The messages of the phone image: numbered folders (1 to 5 always there, own folders from 6),
// each with the phone memory and, on GSM phones, the SIM memory, each a map of locations to
// messages; and, on first-generation phones, the legacy messages of the two memories.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "qclsim/ImageNode.h"
#include "qclsim/ImageWriter.h"
#include "qclsim/MessageRecords.h"

namespace tsl::qclsim {

struct StoredMessage {
  MessageRecord record;
  std::optional<std::u16string> title;
};
using MessageMemory = std::map<LONG, StoredMessage>;  // by location

struct MessageFolder {
  std::u16string name;
  std::map<LONG, MessageMemory> memories;  // by memory number (1 SIM, 2 phone)
};

class CMessageSection {
 public:
  static constexpr const char* kName = "messages";
  static constexpr bool kRequired = false;
  static constexpr LONG kFirstOwnFolder = 6;
  static constexpr LONG kLastFolder = 255;

  void Load(const CImageNode& node);
  void WriteTo(CImageWriter& out) const;

  // The folder of that number, or null.
  MessageFolder* Folder(LONG number);
  // A new own folder at the lowest free number; 0 when every number is taken.
  LONG AddFolder(std::u16string name);
  bool DeleteFolder(LONG number);
  // How many messages the SIM memory holds at most, over all folders.
  LONG SimCapacity() const { return simCapacity_; }
  LONG SimUsed() const;

  std::map<LONG, MessageFolder> folders;
  // Legacy messages by memory flag (0 SIM, 1 phone); a null entry is a location the phone
  // cannot hand out.
  std::vector<std::optional<LegacyMessageRecord>> legacy[2];

 private:
  void AddFixedFolders();

  bool present_ = false;
  LONG simCapacity_ = 30;
};

}  // namespace tsl::qclsim
