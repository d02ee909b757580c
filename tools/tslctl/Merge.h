// restore --add: the backup's records added to what the phone holds, in memory, so that a write
// (which erases before it writes) leaves the phone with both. A record already on the phone is not
// added twice; a single-valued setting in the backup replaces the phone's.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "platform/types.h"
#include "tslformat/BackupFormat.h"

namespace tslctl {

struct MergedRecords {
  std::vector<tslformat::Record> records;
  std::vector<bool> fromBackup;          // per record: whether it came from the backup
  std::map<LONG, std::size_t> added;     // entries added, by the item of their kind
  std::map<LONG, std::size_t> already;   // entries of the backup the phone holds already
  std::map<LONG, std::size_t> replaced;  // settings (and numbered slots) the backup's replaced
};

// Whether entries of `item` (the item of a record's kind) are a collection to add to, rather than
// settings or numbered slots that the backup's replace.
bool IsCollection(LONG item);

// The phone's records (one backup file of it) with the backup's records (the same part) merged in
// for the entries of the items in `leaves`. An entry is a record with the records that belong to
// it (a voice memo's sample, a WAP group's bearers). A backup entry counts as on the phone when
// the phone holds an entry of the same kind that has each of its fields, numbers compared without
// their spaces and dashes and a text the phone cut to its length taken as equal.
// Without `add`, the backup's entries of those items replace the phone's, and the phone's records of
// every other item stay as they are (so that a write of them puts them back as they were).
MergedRecords MergeRecords(const std::vector<tslformat::Record>& phone, const std::vector<tslformat::Record>& backup,
                           const std::vector<LONG>& leaves, bool add = true);

}  // namespace tslctl
