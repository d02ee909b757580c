// Contacts on the simulated phone: enumeration, locations and capacities, typed fields, the
// refusals (full memory, name too long), and the legacy interface.
#include <map>
#include <optional>
#include <random>
#include <tuple>

#include "PhonebookHelpers.h"

namespace qclsim_test {
namespace {

using Json = nlohmann::ordered_json;

// Fixture for the phonebook tests. Attach puts an image on the simulated phone and only then
// fetches the phonebook service into book_, so a test calls it before it touches book_. The mixed
// erase and write test does these steps itself because it needs the image's path afterwards.
class Phonebook : public SimTest {
 protected:
  void Attach(const Json& image) {
    AttachImage(WriteImage("phonebook.json", image));
    book_ = Service<IQclPhonebookService>(CLSID_QclPhonebookService);
    ASSERT_TRUE(book_);
  }
  // The demo image with one memory replaced.
  static Json DemoWith(const char* memory, Json content) {
    // Replaces the memory's whole object, not single keys: whatever content leaves out, such as
    // contacts or nameLength, is absent from the image. The other memory stays as the demo image
    // has it.
    Json image = DemoImage();
    image["phonebook"][memory] = std::move(content);
    return image;
  }
  ComPtr<IQclPhonebookService> book_;
};

// Keeps the order of the listing and does not sort, so comparing the result with a list also
// checks the order of enumeration.
std::vector<LONG> Locations(const Listing& listing) {
  std::vector<LONG> locations;
  for (const auto& [location, fields] : listing.entries) locations.push_back(location);
  return locations;
}

TEST_F(Phonebook, EnumeratesEachMemoryInLocationOrderAndEndsWith7685) {
  Attach(DemoImage());
  const Listing phone = ReadMemory(book_, kPhoneMemory);
  // Locations 9, 13 and 14 are empty, so the enumeration has to step over gaps as well as keep the
  // order.
  EXPECT_EQ(Locations(phone), (std::vector<LONG>{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 15}));
  EXPECT_EQ(phone.endError, QCL_ERROR_END_OF_ENTRIES);
  // Text and numbers as typed, line breaks in names kept as the phone has them.
  EXPECT_EQ(phone.entries[3].second, (Fields{{1, "David Ek"},
                                             {2, "Dave"},
                                             {3, "Met at the fair\r\nBring the catalogue"},
                                             {6, "4321"},
                                             {7, "+4570112233"},
                                             {15, "12"},
                                             {16, "3"}}));
  // Entries are indexed by position, not by location: index 6 is the seventh entry, which here is
  // location 7.
  EXPECT_EQ(phone.entries[6].second.front(), (Field{1, "Greta\nHolm"}));

  const Listing sim = ReadMemory(book_, kSimMemory);
  EXPECT_EQ(Locations(sim), (std::vector<LONG>{1, 2, 3, 5, 6, 9}));
  EXPECT_EQ(sim.endError, QCL_ERROR_END_OF_ENTRIES);

  // Mode 1 starts at the location given, mode 3 after it.
  LONG location = 9;
  ComPtr<IQclPhonebookEntry> entry;
  // The location goes in as the starting point and comes back as the place of the entry found.
  // Location 9 is empty, so the read answers 10, and the next call continues from that 10 to reach
  // 11.
  ASSERT_EQ(book_->ReadEntry(QCL_PB_READ_FIRST, 0, 2, 5, &location, BSTR(u""), &entry), S_OK);
  EXPECT_EQ(location, 10);
  ASSERT_EQ(book_->ReadEntry(QCL_PB_READ_NEXT, 0, 2, 5, &location, BSTR(u""), &entry), S_OK);
  EXPECT_EQ(location, 11);
  location = 10;
  // Location 10 is occupied, so this mode returns it itself; the other mode, given 10, went on to
  // 11.
  ASSERT_EQ(book_->ReadEntry(QCL_PB_READ_FIRST, 0, 2, 5, &location, BSTR(u""), &entry), S_OK);
  EXPECT_EQ(location, 10);
}

TEST_F(Phonebook, EmptyMemoryAndBadSelectorsEndTheEnumerationAtOnce) {
  // The replaced SIM memory has a capacity but no contacts key, which counts as an empty memory.
  Attach(DemoWith("sim", {{"capacity", 10}}));
  EXPECT_TRUE(ReadMemory(book_, kSimMemory).entries.empty());
  EXPECT_EQ(AdapterErrorOf(book_), QCL_ERROR_END_OF_ENTRIES);

  LONG location = 1;
  ComPtr<IQclPhonebookEntry> entry;
  // Each case breaks one thing: mode 2 with the valid phone pair 2 and 5, then memory 1 with the
  // phone's storage 5, then a memory 3 with the SIM's storage 6. The selectors must match as a
  // pair, not just one by one.
  for (const auto& [mode, memory, storage] : {std::tuple{2, 2, 5}, std::tuple{1, 1, 5}, std::tuple{1, 3, 6}}) {
    EXPECT_EQ(book_->ReadEntry(mode, 0, memory, storage, &location, BSTR(u""), &entry), E_INVALIDARG);
    EXPECT_EQ(AdapterErrorOf(book_), QCLSIM_ERROR_BAD_ARGUMENT);
    EXPECT_FALSE(entry);
  }
}

TEST_F(Phonebook, EveryFieldKindIsStoredAndReadBackAsTyped) {
  Attach(DemoImage());
  Fields fields;
  for (LONG type = 1; type <= 24; ++type) {
    // Numeric fields are written as digits so that they compare equal after the round trip: type
    // 16 becomes "1600", while type 1 becomes "text 1".
    fields.push_back({type, QclIsNumericField(type) ? std::to_string(type * 100) : "text " + std::to_string(type)});
  }
  // A second field of a type already present must be kept as a field of its own, in its place at
  // the end, and not replace the first.
  fields.push_back({4, "second e-mail"});
  LONG location = 0;
  ASSERT_EQ(WriteContact(book_, kPhoneMemory, fields, &location), S_OK);
  EXPECT_EQ(location, 9);  // the lowest free location

  // The read overwrites the location it is given, so a copy is passed and the written location
  // stays available for the comparison.
  LONG at = location;
  ComPtr<IQclPhonebookEntry> entry;
  ASSERT_EQ(book_->ReadEntry(QCL_PB_READ_FIRST, 0, 2, 5, &at, BSTR(u""), &entry), S_OK);
  EXPECT_EQ(at, location);
  EXPECT_EQ(ReadFields(entry), fields);

  // A numeric field keeps the number, a text field the text, whatever else AddField was given.
  ComPtr<IQclPhonebookEntry> mixed;
  ASSERT_EQ(book_->CreateEntry(&mixed), S_OK);
  mixed->AddField(1, BSTR(u"Name"), 77);
  mixed->AddField(16, BSTR(u"ignored"), 3);
  EXPECT_EQ(ReadFields(mixed), (Fields{{1, "Name"}, {16, "3"}}));
  // DeleteField renumbers the fields and clears the selection.
  ASSERT_EQ(mixed->SelectField(2), S_OK);
  // Fields are numbered from 1. Deleting field 1 moves the type 16 field from number 2 to number
  // 1, so the selection made above no longer names it and reading the field type fails until a new
  // one is made.
  ASSERT_EQ(mixed->DeleteField(1), S_OK);
  LONG type = 0;
  EXPECT_EQ(mixed->GetFieldType(&type), E_INVALIDARG);
  EXPECT_EQ(ReadFields(mixed), (Fields{{16, "3"}}));
  // Only one field is left, so 2 is past the end; 0 below is refused because numbering starts at
  // 1.
  EXPECT_EQ(mixed->DeleteField(2), E_INVALIDARG);
  EXPECT_EQ(mixed->SelectField(0), E_INVALIDARG);
  EXPECT_EQ(AdapterErrorOf(mixed), QCLSIM_ERROR_BAD_ARGUMENT);
}

TEST_F(Phonebook, LocationsAreReusedLowestFirstAndStatusCountsEntries) {
  Attach(DemoImage());
  EXPECT_EQ(UsedOf(book_, kPhoneMemory), 12);
  ASSERT_EQ(book_->DeleteEntry(2, 5, 3), S_OK);
  ASSERT_EQ(book_->DeleteEntry(2, 5, 1), S_OK);
  EXPECT_EQ(UsedOf(book_, kPhoneMemory), 10);
  // Deleting an empty location and deleting one out of range fail differently: location 3 was just
  // emptied and gives E_FAIL with an adapter error of its own, while 1001 is refused as a bad
  // argument.
  EXPECT_EQ(book_->DeleteEntry(2, 5, 3), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(book_), QCL_ERROR_EMPTY_LOCATION);
  EXPECT_EQ(book_->DeleteEntry(2, 5, 1001), E_INVALIDARG);

  std::vector<LONG> written;
  for (int i = 0; i < 5; ++i) {
    LONG location = 0;
    ASSERT_EQ(WriteContact(book_, kPhoneMemory, {{1, "New " + std::to_string(i)}}, &location), S_OK);
    written.push_back(location);
  }
  // The two freed locations, 1 and 3, come before the image's own gaps at 9, 13 and 14. The order
  // of deletion, 3 before 1, has no influence. Ten entries and five writes make the 15 checked
  // next.
  EXPECT_EQ(written, (std::vector<LONG>{1, 3, 9, 13, 14}));
  EXPECT_EQ(UsedOf(book_, kPhoneMemory), 15);
  EXPECT_EQ(UsedOf(book_, kSimMemory), 6);  // the other memory is untouched
}

TEST_F(Phonebook, FullMemoryRefusesAnEntryUntilALocationIsFreed) {
  Attach(DemoWith("sim", {{"capacity", 2},
                          {"contacts", Json::array({ContactJson(1, {{1, "A"}}), ContactJson(2, {{1, "B"}})})}}));
  // The start value of -1 is no valid location, so finding it again after the refused write shows
  // that the output argument was left alone.
  LONG location = -1;
  EXPECT_EQ(WriteContact(book_, kSimMemory, {{1, "C"}, {7, "+1"}}, &location), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(book_), QCL_ERROR_MEMORY_FULL);
  EXPECT_EQ(location, -1);
  EXPECT_EQ(UsedOf(book_, kSimMemory), 2);

  ASSERT_EQ(book_->DeleteEntry(1, 6, 1), S_OK);
  ASSERT_EQ(WriteContact(book_, kSimMemory, {{1, "C"}}, &location), S_OK);
  // Location 2 is still taken, so the new entry can only go into the one just freed.
  EXPECT_EQ(location, 1);
}

// One row of the name length table. Without a limit the image has no nameLength key, and fitting
// then states the default the memory must apply.
struct NameCase {
  const char* what;
  MemorySelector memory;
  std::optional<long> limit;  // the image's nameLength; none: the memory's default
  std::size_t fitting;        // the longest name stored
};

const NameCase kNameCases[] = {
    {"phone default", kPhoneMemory, std::nullopt, 50},
    {"SIM default", kSimMemory, std::nullopt, 14},
    {"phone from the image", kPhoneMemory, 8, 8},
    {"SIM from the image", kSimMemory, 3, 3},
};

TEST_F(Phonebook, NameOverTheMemoryLimitIsRefusedWith6147) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.what);
    const char* key = c.memory.memory == QCL_PB_SIM_MEMORY ? "sim" : "phone";
    // No contacts are given, so the memory starts empty and a used count of 0 after the refusal
    // proves that nothing was stored.
    Json memory = {{"capacity", 100}};
    if (c.limit) memory["nameLength"] = *c.limit;
    Attach(DemoWith(key, memory));
    LONG location = 0;
    // The limit counts UTF-16 units.
    const std::string fits = "\xC3\xA4" + std::string(c.fitting - 1, 'n');
    // With a limit of 8, fits is one two-byte letter and seven n: 8 UTF-16 units but 9 bytes of
    // UTF-8, so counting bytes would wrongly refuse it. The added x makes 9 units, one too many.
    EXPECT_EQ(WriteContact(book_, c.memory, {{1, fits + "x"}, {7, "+1"}}, &location), E_FAIL);
    EXPECT_EQ(AdapterErrorOf(book_), QCL_ERROR_NAME_TOO_LONG);
    EXPECT_EQ(UsedOf(book_, c.memory), 0);
    EXPECT_EQ(WriteContact(book_, c.memory, {{1, fits}, {7, "+1"}}, &location), S_OK);
    EXPECT_EQ(ReadMemory(book_, c.memory).entries.at(0).second.at(0).value, fits);
    // Every case writes its image under the same file name, so the phone is removed before the
    // next one is attached.
    control_->Remove();
  }
}

TEST_F(Phonebook, EntryWithoutMemoryOrFieldsIsNotStored) {
  Attach(DemoImage());
  LONG location = 0;
  EXPECT_EQ(WriteContact(book_, kPhoneMemory, {}, &location), E_INVALIDARG);
  // Memory 2 is the phone and storage 6 belongs to the SIM, so the pair names no memory.
  EXPECT_EQ(WriteContact(book_, {2, 6}, {{1, "Nowhere"}}, &location), E_INVALIDARG);
  ComPtr<IQclPhonebookEntry> unplaced;
  ASSERT_EQ(book_->CreateEntry(&unplaced), S_OK);
  unplaced->AddField(1, BSTR(u"Unplaced"), 0);
  // This entry has a field but was never given a memory, so the service has nowhere to put it.
  EXPECT_EQ(book_->WriteEntry(&location, unplaced.Get()), E_INVALIDARG);
  EXPECT_EQ(AdapterErrorOf(book_), QCLSIM_ERROR_BAD_ARGUMENT);
  EXPECT_EQ(UsedOf(book_, kPhoneMemory), 12);
}

TEST_F(Phonebook, UpdateHandlesAreClosedOnce) {
  Attach(DemoImage());
  LONG first = 0, second = 0;
  ASSERT_EQ(book_->BeginUpdate(&first), S_OK);
  ASSERT_EQ(book_->BeginUpdate(&second), S_OK);
  EXPECT_NE(first, 0);
  EXPECT_NE(first, second);
  // The handle opened first is closed first, and the second stays valid: updates need not be
  // closed in reverse order.
  EXPECT_EQ(book_->EndUpdate(first), S_OK);
  EXPECT_EQ(book_->EndUpdate(first), E_INVALIDARG);
  EXPECT_EQ(AdapterErrorOf(book_), QCLSIM_ERROR_BAD_ARGUMENT);
  EXPECT_EQ(book_->EndUpdate(second), S_OK);
}

// What one legacy entry yields. The defaulted comparison covers all four members, so whole lists
// of reads can be compared at once.
struct LegacyRead {
  LONG location;
  std::string name, number;
  LONG group;
  friend bool operator==(const LegacyRead&, const LegacyRead&) = default;
};

TEST_F(Phonebook, LegacyModelReadsEveryLocationUpToTheCapacityWith6156ForEmptyOnes) {
  Attach(LegacyImage());
  // The legacy interface is queried from the same service object, not created separately.
  auto legacy = book_.As<IQclLegacyPhonebook>();
  ASSERT_TRUE(legacy);
  for (const auto& [memory, expected] :
       {std::pair{QCL_PB_LEGACY_PHONE, std::vector<LegacyRead>{{1, "Olavi", "+35840700001", 0},
                                                         {2, "Pirjo", "+35840700002", 2},
                                                         {4, "Raili", "+35840700004", 1},
                                                         {9, "Seppo", "+35840700009", 0}}},
        std::pair{QCL_PB_LEGACY_SIM, std::vector<LegacyRead>{{1, "Koti", "+3589700001", 0}, {3, "Tyo", "+3589700003", 3}}}}) {
    LONG capacity = 0, used = 0, free = 0;
    ASSERT_EQ(legacy->GetMemoryStatus(memory, &capacity, &used, &free), S_OK);
    EXPECT_EQ(used, static_cast<LONG>(expected.size()));
    std::vector<LegacyRead> reads;
    for (LONG location = 1; location <= capacity; ++location) {
      ComPtr<IQclLegacyPhonebookEntry> entry;
      // The entry pointer is declared inside the loop and so starts null for each location; a
      // failed read must leave it null.
      if (FAILED(legacy->ReadEntry(memory, location, &entry))) {
        EXPECT_EQ(AdapterErrorOf(legacy), QCL_ERROR_EMPTY_LOCATION) << location;
        EXPECT_FALSE(entry);
        continue;
      }
      // The group starts at -1 because 0 is a real answer here, as for location 1; a group that
      // was never filled in would otherwise pass.
      LegacyRead r{location, {}, {}, -1};
      BSTR text;
      EXPECT_EQ(entry->GetName(&text), S_OK);
      r.name = Utf16ToUtf8(text.str());
      EXPECT_EQ(entry->GetNumber(&text), S_OK);
      r.number = Utf16ToUtf8(text.str());
      EXPECT_EQ(entry->GetGroup(&r.group), S_OK);
      reads.push_back(r);
    }
    EXPECT_EQ(reads, expected);
    ComPtr<IQclLegacyPhonebookEntry> entry;
    // One past the capacity is a bad argument, unlike an empty location within it.
    EXPECT_EQ(legacy->ReadEntry(memory, capacity + 1, &entry), E_INVALIDARG);
  }
  // The current interface is not there on a legacy model.
  LONG location = 1;
  ComPtr<IQclPhonebookEntry> entry;
  // The service can be created on a legacy model too; it is the call that fails, with an adapter
  // error of its own.
  EXPECT_EQ(book_->ReadEntry(QCL_PB_READ_FIRST, 0, 2, 5, &location, BSTR(u""), &entry), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(book_), QCLSIM_ERROR_NOT_SUPPORTED);
}

TEST_F(Phonebook, LargeMemoryIsEnumeratedErasedAndRefilledInOrder) {
  constexpr LONG kContacts = 100000;
  Json contacts = Json::array();
  for (LONG i = 1; i <= kContacts; ++i) contacts.push_back(ContactJson(i, {{1, "C" + std::to_string(i)}, {7, "+1"}}));
  Attach(DemoWith("phone", {{"capacity", kContacts}, {"contacts", std::move(contacts)}}));
  const Listing listing = ReadMemory(book_, kPhoneMemory);
  ASSERT_EQ(listing.entries.size(), static_cast<std::size_t>(kContacts));
  EXPECT_EQ(listing.entries.back(), (std::pair<LONG, Fields>{kContacts, {{1, "C100000"}, {7, "+1"}}}));

  // Erased as the engine does: each entry after the next one was located.
  LONG location = 1;
  ComPtr<IQclPhonebookEntry> entry;
  ASSERT_EQ(book_->ReadEntry(QCL_PB_READ_FIRST, 0, 2, 5, &location, BSTR(u""), &entry), S_OK);
  for (bool last = false; !last;) {
    // The next read overwrites location, so the current one is kept for the deletion. From
    // location 1 the read moves on to 2 and then 1 is deleted. At 100000 the read fails and ends
    // the loop, but the deletion still runs, so the last entry goes too.
    const LONG previous = location;
    last = FAILED(book_->ReadEntry(QCL_PB_READ_NEXT, 0, 2, 5, &location, BSTR(u""), &entry));
    ASSERT_EQ(book_->DeleteEntry(2, 5, previous), S_OK);
  }
  EXPECT_EQ(UsedOf(book_, kPhoneMemory), 0);
  for (LONG i = 1; i <= kContacts; ++i) {
    ASSERT_EQ(WriteContact(book_, kPhoneMemory, {{1, "N"}}, &location), S_OK);
    // Starting from an empty memory, the lowest free location is always the one after the previous
    // write.
    ASSERT_EQ(location, i);
  }
  EXPECT_EQ(WriteContact(book_, kPhoneMemory, {{1, "N"}}, &location), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(book_), QCL_ERROR_MEMORY_FULL);
}

// Erases and writes in any order, on a memory listed out of location order with gaps, leave
// what a plain map of locations would hold: the same entries, each write at the lowest free
// location, and an image that lists them in location order and loads back the same.
TEST_F(Phonebook, MixedErasesAndWritesKeepEveryEntryAtItsLocation) {
  constexpr LONG kCapacity = 400;
  // The expected content of the phone memory, changed in step with each call. Being ordered by
  // location, its first element is the lowest occupied one.
  std::map<LONG, Fields> model;
  Json contacts = Json::array();
  // Runs downwards from 399 to 3 in steps of three, which gives 133 contacts listed against
  // location order, with two free locations before each.
  for (LONG location = kCapacity - 1; location >= 1; location -= 3) {
    const Fields fields{{1, "Image " + std::to_string(location)}, {7, "+" + std::to_string(location)}};
    contacts.push_back(ContactJson(location, fields));
    model[location] = fields;
  }
  const Json image = DemoWith("phone", {{"capacity", kCapacity}, {"contacts", std::move(contacts)}});
  const std::string path = WriteImage("mixed.json", image);
  AttachImage(path);
  book_ = Service<IQclPhonebookService>(CLSID_QclPhonebookService);
  ASSERT_TRUE(book_);

  // Reads through whatever service book_ holds at the time of the call, so it also works after the
  // phone has been attached again.
  auto listed = [&] {
    std::vector<std::pair<LONG, Fields>> expected(model.begin(), model.end());
    return ReadMemory(book_, kPhoneMemory).entries == expected;
  };
  // The fixed seed makes every run perform the same sequence, so a failing round can be repeated.
  std::mt19937 random(28);
  int written = 0;
  for (int round = 0; round < 12; ++round) {
    // Even rounds erase mostly from the front, odd ones anywhere; every round then writes.
    for (int i = 0; i < 60 && !model.empty(); ++i) {
      auto it = model.begin();
      if (round % 2 == 1) std::advance(it, static_cast<long>(random() % model.size()));
      ASSERT_EQ(book_->DeleteEntry(2, 5, it->first), S_OK) << it->first;
      model.erase(it);
    }
    // Location 400 stays empty throughout: the image ends at 399, and a round removes up to 60
    // entries and adds at most 69, so there are never more than 133 + 12 * 9 = 241 entries and the
    // lowest free location cannot climb that far. The failure is therefore that of an empty
    // location.
    EXPECT_EQ(book_->DeleteEntry(2, 5, kCapacity), E_FAIL);
    const int writes = static_cast<int>(random() % 70);
    // The size check guarantees a free location within the capacity, so the search below ends in
    // range and the write must succeed.
    for (int i = 0; i < writes && model.size() < static_cast<std::size_t>(kCapacity); ++i) {
      LONG lowest = 1;
      while (model.contains(lowest)) ++lowest;
      // Braced initialisers are evaluated left to right, so the counter is raised in the first
      // field and the second one sees the new value: both carry the same number.
      const Fields fields{{1, "Written " + std::to_string(++written)}, {16, std::to_string(written)}};
      LONG location = 0;
      ASSERT_EQ(WriteContact(book_, kPhoneMemory, fields, &location), S_OK);
      ASSERT_EQ(location, lowest);
      model[location] = fields;
    }
    ASSERT_TRUE(listed()) << "round " << round;
    EXPECT_EQ(UsedOf(book_, kPhoneMemory), static_cast<LONG>(model.size()));
  }

  book_ = nullptr;  // the work is over once its objects are gone: the phone saves
  control_->Remove();
  const Json savedImage = ReadJson(path);
  std::vector<LONG> saved;
  // The locations are taken in file order without sorting, so the comparison fails if the saved
  // image is not in location order.
  for (const auto& contact : savedImage["phonebook"]["phone"]["contacts"]) saved.push_back(contact["location"]);
  std::vector<LONG> expected;
  for (const auto& [location, fields] : model) expected.push_back(location);
  EXPECT_EQ(saved, expected);
  AttachImage(path);
  // The old service was released to let the phone save, so a new one is needed to read the image
  // back.
  book_ = Service<IQclPhonebookService>(CLSID_QclPhonebookService);
  EXPECT_TRUE(listed());
}

}  // namespace
}  // namespace qclsim_test
