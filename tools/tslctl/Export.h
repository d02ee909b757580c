// tslctl export DIR OUT: the backup in DIR as files that address books, calendar programs and
// scripts read: OUT/contacts.vcf (vCard 4.0), OUT/calendar.ics (iCalendar) and OUT/messages.json.
#pragma once

#include <string>
#include <vector>

#include "tslctl/Options.h"
#include "tslformat/BackupFormat.h"

namespace tslctl {

int Export(const Options& options);

// One card per contact (phone and SIM) and one per caller group.
std::string ContactsToVCard(const std::vector<tslformat::Record>& phonebook);
// One component per calendar entry, to-do and note; `stamp` is the DTSTAMP (UTC, "YYYYMMDDTHHMMSSZ").
std::string CalendarToICalendar(const std::vector<tslformat::Record>& calendar, const std::string& stamp);
// Every message with its folder, and the own folders.
std::string MessagesToJson(const std::vector<tslformat::Record>& messages);

}  // namespace tslctl
