// tslctl import FILE... DIR: vCard and iCalendar files as backup files in DIR, with their manifest,
// for `tslctl restore DIR`. Everything is read before anything is written: a malformed file is an
// error naming the file and line, and what the phone has no place for is named in a warning.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tslctl/Options.h"
#include "tslformat/BackupFormat.h"

namespace tslctl {

int Import(const Options& options);

struct Imported {
  std::vector<tslformat::Record> phonebook;  // contacts, then SIM contacts, then caller groups
  std::vector<tslformat::Record> calendar;
  std::vector<std::string> warnings;         // "file:line: what was left out"
};

struct Source {
  std::string fileName;  // ends in .vcf or .ics (any case)
  std::string text;
};

// Throws CFailure naming the file and line of what is malformed, or the file that is neither.
Imported ImportSources(const std::vector<Source>& sources);

}  // namespace tslctl
