// What backup files hold, item by item: which engine items have records in them and how many
// records each holds, read from the files themselves (the engine's PIT table says which item a
// record or a field belongs to). A restore names these counts before it replaces anything.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/types.h"
#include "tslformat/BackupFormat.h"

namespace tslctl {

// Records per engine item: each record counts for the item its kind (the record's PIT) belongs to.
using RecordCounts = std::map<LONG, std::size_t>;

// The leaves of the catalogue that the records hold data of: every leaf of a record's own item
// (a contact makes all of contacts), and for a part's records (a profile) the leaf of each field.
std::vector<LONG> HeldLeaves(const std::vector<tslformat::Record>& records);
void CountRecords(const std::vector<tslformat::Record>& records, RecordCounts& counts);
// The records a person is told of for `item`: those of its subtree, and records of an item above it
// whose fields it is (profiles for ringing-volume).
std::size_t CountFor(const RecordCounts& counts, LONG item);

// The records of every backup file in `dir` (NAME.csv, or NAME.partial.csv where `partial` says so
// and there is one) counted; files that are not there count nothing. Throws CFailure.
RecordCounts CountFolder(const std::filesystem::path& dir, bool partial = false);

}  // namespace tslctl
