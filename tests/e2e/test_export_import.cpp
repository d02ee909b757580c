// The demo phone's backup exported to vCard and iCalendar, imported back and restored: the phone
// gets its contacts, caller groups and calendar again.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Tslctl.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

using ExportImportTest = TslctlTest;

// Binary mode keeps the CR of each CRLF, which Count below searches for. A file that cannot be
// opened gives an empty string, so a missing export shows up as a wrong count.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts whole lines only: the CRLF fixes the end of a match and the check before it the start.
// For "KIND:group", a line "X-KIND:group" is found at its third character but not counted, as "-"
// precedes it.
std::size_t Count(const std::string& text, const std::string& line) {
  std::size_t count = 0;
  for (std::size_t at = text.find(line + "\r\n"); at != std::string::npos; at = text.find(line + "\r\n", at + 1))
    if (at == 0 || text[at - 1] == '\n') ++count;
  return count;
}

// The tab after the number keeps "200" from matching a longer number such as "2001". The order of
// the lines is kept, which the pairwise comparisons below rely on.
std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& pit) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind(pit + "\t", 0) == 0) found.push_back(line);
  return found;
}

// A caller group as the formats carry it: its number and name (not its tone, icon or vibration).
std::string GroupNumberAndName(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  std::string carried;
  // Cells 0 and 1 are the record's number and kind, then field numbers and values alternate: "300,
  // PIT_CALLERGROUP, 301, 1, 302, Work, 303, 2" gives "301=1 302=Work ". getline yields no cell
  // after a final tab, so an empty last value leaves its field number unpaired, and the bound
  // skips it.
  for (std::size_t i = 2; i + 1 < fields.size(); i += 2)
    if (fields[i] == "301" || fields[i] == "302") carried += fields[i] + "=" + fields[i + 1] + " ";
  return carried;
}

// A contact as the formats carry it: as the phone stores it, with its line breaks as LF.
std::string ContactAsCarried(std::string line) {
  // These are the escapes as spelled in the backup, four characters replaced by two, not real line
  // breaks. Each pass shortens the line, so the loop ends.
  for (std::size_t at; (at = line.find("\\r\\n")) != std::string::npos;) line.replace(at, 4, "\\n");
  return AsStored(line);
}

TEST_F(ExportImportTest, TheDemoPhoneGoesThroughVCardAndICalendarAndBack) {
  if (EngineMissing()) GTEST_SKIP() << "libtsleng.so (COM boundary) is not built";
  ASSERT_EQ(Run({"backup", "first"}).status, 0);
  Result r = Run({"export", (dir_ / "first").string(), (dir_ / "out").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("contacts.vcf, calendar.ics, messages.json"), std::string::npos) << r.out;

  // One card per contact and per caller group; one component per entry, to-do and note.
  const std::string cards = ReadText(dir_ / "out" / "contacts.vcf");
  // The 5 are the group cards counted again by their KIND line, which leaves 18 cards for
  // contacts.
  EXPECT_EQ(Count(cards, "BEGIN:VCARD"), 12u + 6u + 5u);
  EXPECT_EQ(Count(cards, "KIND:group"), 5u);
  const std::string calendar = ReadText(dir_ / "out" / "calendar.ics");
  // 10 events, 3 to-dos and 3 journals make 16, the number of calendar lines the demo phone's
  // backup has in the calendar test.
  EXPECT_EQ(Count(calendar, "BEGIN:VEVENT"), 10u);
  EXPECT_EQ(Count(calendar, "BEGIN:VTODO"), 3u);
  EXPECT_EQ(Count(calendar, "BEGIN:VJOURNAL"), 3u);
  const std::string messages = ReadText(dir_ / "out" / "messages.json");
  // The import below takes only the cards and the calendar, so the messages are checked here and
  // not by the round trip.
  EXPECT_NE(messages.find("\"text\": \"Hotel booked.\""), std::string::npos);
  EXPECT_NE(messages.find("\"folderName\": \"Work trips\""), std::string::npos);

  r = Run({"import", (dir_ / "out" / "contacts.vcf").string(), (dir_ / "out" / "calendar.ics").string(),
           (dir_ / "imported").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");  // nothing of an exported phone is left out
  ASSERT_EQ(Run({"verify", (dir_ / "imported").string()}).status, 0);

  // Without the erase, data still on the phone could match the first backup and hide a loss in the
  // export or import.
  ASSERT_EQ(Run({"erase", "--items", "phone", "--yes"}).status, 0);
  r = Run({"restore", "--yes", (dir_ / "imported").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Run({"backup", "second"}).status, 0);

  const auto first = Files(dir_ / "first"), second = Files(dir_ / "second");
  // The calendar must come back byte for byte. The phonebook is compared kind by kind, because the
  // formats do not carry all of a caller group.
  EXPECT_EQ(second.at("calendar.csv"), first.at("calendar.csv"));
  const std::vector<std::string> before = BackupLines(first.at("phonebook.csv")),
                                 after = BackupLines(second.at("phonebook.csv"));
  for (const char* pit : {"200", "225"}) {
    const std::vector<std::string> was = Starting(before, pit), is = Starting(after, pit);
    // Has to stop the test on a mismatch: the loop below indexes both lists by the size of the
    // first.
    ASSERT_EQ(is.size(), was.size()) << pit;
    for (std::size_t i = 0; i < was.size(); ++i) EXPECT_EQ(ContactAsCarried(is[i]), ContactAsCarried(was[i])) << i;
  }
  const std::vector<std::string> groupsWere = Starting(before, "300"), groupsAre = Starting(after, "300");
  ASSERT_EQ(groupsAre.size(), groupsWere.size());
  for (std::size_t i = 0; i < groupsWere.size(); ++i)
    EXPECT_EQ(GroupNumberAndName(groupsAre[i]), GroupNumberAndName(groupsWere[i]));
}

TEST_F(ExportImportTest, AMalformedFileWritesNothingAndWhatHasNoPlaceIsNamed) {
  {
    // The unnamed streams close at the end of their statements, so both files are complete before
    // tslctl reads them.
    std::ofstream(dir_ / "good.vcf") << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nTEL;TYPE=CELL:+358401\r\n"
                                        "PHOTO;VALUE=uri:http://example.org/a.jpg\r\nEND:VCARD\r\n";
    // The event is left open, so the fifth line closes the calendar while VEVENT is still the
    // innermost component; the message expected below names that line.
    std::ofstream(dir_ / "bad.ics") << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VCALENDAR\r\n";
  }
  // The well-formed card comes first, so a missing target folder shows that nothing was written
  // before the second file failed.
  Result r = Run({"import", (dir_ / "good.vcf").string(), (dir_ / "bad.ics").string(), (dir_ / "new").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("bad.ics:5: END:VCALENDAR where END:VEVENT belongs"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "new"));

  r = Run({"import", (dir_ / "good.vcf").string(), (dir_ / "new").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The number is that of the line where the card begins, not of the PHOTO line, which is the
  // fifth.
  EXPECT_NE(r.err.find("good.vcf:1: contact \"Anna\": PHOTO has no place on the phone"), std::string::npos) << r.err;
  const std::vector<std::string> lines = BackupLines(Files(dir_ / "new").at("phonebook.csv"));
  EXPECT_EQ(lines, std::vector<std::string>{"200\tPIT_CONTACT\t202\tAnna\t210\t+358401"});
  // A second import into the same folder would replace a backup: it is refused.
  r = Run({"import", (dir_ / "good.vcf").string(), (dir_ / "new").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("exists already"), std::string::npos) << r.err;
}

// The mode bits of what is at `path` itself (a link's own are not asked for).
unsigned ModeOf(const fs::path& path) { return static_cast<unsigned>(fs::symlink_status(path).permissions()) & 07777u; }

// Sets the umask of this process, and so of the tslctl runs it starts, for one scope.
class CUmask {
 public:
  // umask() sets the new mask and returns the old one, which the destructor puts back.
  explicit CUmask(mode_t mask) : saved_(umask(mask)) {}
  ~CUmask() { umask(saved_); }
  // A copy would restore the mask a second time, possibly after another scope had set its own.
  CUmask(const CUmask&) = delete;
  CUmask& operator=(const CUmask&) = delete;

 private:
  mode_t saved_;
};

// A card and a calendar entry, enough for an import that writes both backup files.
void WriteSources(const fs::path& dir) {
  std::ofstream(dir / "in.vcf") << "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Anna\r\nTEL;TYPE=cell:+358401\r\nEND:VCARD\r\n";
  std::ofstream(dir / "in.ics") << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\nBEGIN:VEVENT\r\n"
                                   "DTSTART:20240501T100000\r\nSUMMARY:Dentist\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

TEST_F(ExportImportTest, FilesAndFoldersAreTheOwnersAloneWhateverTheUmask) {
  WriteSources(dir_);
  // Under 022, default creation modes would give folders 0755 and files 0644; under 077, 0700 and
  // 0600. Expecting the same modes for both masks shows that they do not depend on the umask.
  for (const auto& [mask, name] : {std::pair{mode_t{022}, "022"}, std::pair{mode_t{077}, "077"}}) {
    SCOPED_TRACE(std::string("umask ") + name);
    // Needs a name: a temporary would restore the mask at the end of this statement, before tslctl
    // starts.
    const CUmask umask(mask);
    // Two levels that do not exist yet, so the run has to make the parent as well as the target.
    const fs::path imported = dir_ / ("imported-" + std::string(name)) / "deeper";
    const fs::path exported = dir_ / ("exported-" + std::string(name));
    Result r = Run({"import", (dir_ / "in.vcf").string(), (dir_ / "in.ics").string(), imported.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Every folder the run made, and backup files read-only for the owner, the manifest too.
    EXPECT_EQ(ModeOf(imported.parent_path()), 0700u);
    EXPECT_EQ(ModeOf(imported), 0700u);
    for (const char* name : {"phonebook.csv", "calendar.csv", "backup.json"}) EXPECT_EQ(ModeOf(imported / name), 0400u) << name;

    r = Run({"export", imported.string(), exported.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ModeOf(exported), 0700u);
    for (const char* name : {"contacts.vcf", "calendar.ics"}) EXPECT_EQ(ModeOf(exported / name), 0600u) << name;
    EXPECT_NE(Read(exported / "contacts.vcf").find("FN:Anna"), std::string::npos);
  }

  // A folder that exists keeps its mode; one that others can enter is named, once.
  const CUmask umask(022);
  const fs::path shared = dir_ / "shared", ownersOnly = dir_ / "owners-only";
  for (const auto& [folder, mode] : {std::pair{shared, 0755u}, std::pair{ownersOnly, 0700u}}) {
    fs::create_directory(folder);
    // Set explicitly, as create_directory under umask 022 would leave both folders at 0755.
    fs::permissions(folder, static_cast<fs::perms>(mode));
  }
  // Exports the backup the loop made under mask 022, so it depends on that folder name.
  Result r = Run({"export", (dir_ / "imported-022" / "deeper").string(), shared.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // Comparing the whole of stderr also shows that the warning is printed once and nothing else is.
  EXPECT_EQ(r.err, "tslctl: warning: " + shared.string() + " can be read by other users (mode 0755)\n");
  EXPECT_EQ(ModeOf(shared), 0755u);
  EXPECT_EQ(ModeOf(shared / "contacts.vcf"), 0600u);
  r = Run({"import", (dir_ / "in.vcf").string(), ownersOnly.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ModeOf(ownersOnly / "phonebook.csv"), 0400u);
}

TEST_F(ExportImportTest, ATargetThatIsALinkIsReplacedAndWhatItLeadsToKeptAsItWas) {
  WriteSources(dir_);
  const std::string precious = "not a calendar, not to be overwritten\n";
  { std::ofstream(dir_ / "victim.txt") << precious; }
  const fs::path imported = dir_ / "imported", exported = dir_ / "exported";
  for (const fs::path& folder : {imported, exported}) fs::create_directory(folder, dir_);
  // A relative link is resolved from the folder that holds it, so this leads to victim.txt in
  // dir_.
  fs::create_symlink("../victim.txt", exported / "contacts.vcf");
  fs::create_symlink("../victim.txt", imported / "backup.json");
  // A dangling link: writing through it would create nowhere.csv, which is checked at the end.
  fs::create_symlink("../nowhere.csv", imported / "calendar.csv");

  Result r = Run({"import", (dir_ / "in.vcf").string(), (dir_ / "in.ics").string(), imported.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Run({"export", imported.string(), exported.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const fs::path& path : {exported / "contacts.vcf", imported / "backup.json", imported / "calendar.csv"}) {
    // symlink_status looks at the link itself. Plain is_regular_file(path) would follow a link
    // left in place to victim.txt and pass.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << path;
  }
  EXPECT_NE(Read(exported / "contacts.vcf").find("BEGIN:VCARD"), std::string::npos);
  EXPECT_EQ(Read(dir_ / "victim.txt"), precious);
  EXPECT_FALSE(fs::exists(dir_ / "nowhere.csv"));
}

TEST_F(ExportImportTest, NamesAndTextsFromFilesAreShownWithTheirControlCharactersEscaped) {
  // An escape sequence that sets the terminal's title and rings, in a folder name and a card.
  const std::string hostile = "x\x1b]0;owned\a\x1b[2Jy";
  // The expected spelling in printable characters: ESC becomes the four characters \x1b and BEL
  // becomes \x07, while the rest stays as it is.
  const std::string shown = "x\\x1b]0;owned\\x07\\x1b[2Jy";
  std::ofstream(dir_ / "in.vcf") << "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:" + hostile + "\r\nPHOTO:x\r\nEND:VCARD\r\n";
  // The line break in the name covers a further case, shown as \n and not in hexadecimal.
  const fs::path folder = dir_ / ("new\n" + hostile);
  const Result imported = Run({"import", (dir_ / "in.vcf").string(), folder.string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.err.find("contact \"" + shown + "\": PHOTO has no place"), std::string::npos) << imported.err;
  EXPECT_NE(imported.out.find("into " + dir_.string() + "/new\\n" + shown + ": phonebook.csv"), std::string::npos)
      << imported.out;
  // A failure, through main's print.
  const Result exported = Run({"export", (dir_ / hostile).string(), (dir_ / "out").string()});
  EXPECT_EQ(exported.status, 1);
  EXPECT_NE(exported.err.find(dir_.string() + "/" + shown + " holds none of"), std::string::npos) << exported.err;
  // Looks for the raw bytes themselves, since finding the escaped form above does not rule out a
  // second, unescaped copy elsewhere in the output.
  for (const std::string& text : {imported.out, imported.err, exported.out, exported.err}) {
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\a'), std::string::npos);
  }
}

}  // namespace
}  // namespace e2e
