// The calendars of the simulated phone: what each service lists, reads, stores and refuses, the
// data objects that answer only their own kind, and the raw fields kept across a save.
#include <fstream>
#include <iterator>

#include "SimFixture.h"
#include "platform/safearray.h"
#include "platform/variant.h"
#include "qcl/QclCalendar.h"

namespace qclsim_test {
namespace {

using Json = nlohmann::ordered_json;

// Builds a small phone image: the version, an identity, a connection and one calendar store under
// the given section name. Tests that need a second store add it to the result.
Json Phone(const char* productCode, const char* section, Json store) {
  Json image = {{"version", 1},
                {"identity", {{"productCode", productCode}, {"imei", "356938035643809"}, {"phoneId", "T-1"}}},
                {"connection", {{"networkType", 1}, {"mediaType", 5}}}};
  image[section] = std::move(store);
  return image;
}

// Turns a location list into LONGs, whether its elements are 16 bits wide, as from the indexed
// calendar, or 32 bits, as from the calendar service.
std::vector<LONG> Locations(VARIANT& list) {
  std::vector<LONG> locations;
  // A failed check does not stop the function, so the loop tests the array pointer itself; a
  // missing array gives an empty list.
  EXPECT_TRUE(list.vt & VT_ARRAY);
  for (LONG i = 0; list.parray && i < static_cast<LONG>(list.parray->Count()); ++i) {
    // Masking out the array flag leaves the element type. The variable has to match it, because
    // SafeArrayGetElement copies a whole element: 4 bytes would not fit into a SHORT.
    if ((list.vt & ~VT_ARRAY) == VT_I2) {
      SHORT value = 0;
      SafeArrayGetElement(list.parray.get(), &i, &value);
      locations.push_back(value);
    } else {
      LONG value = 0;
      SafeArrayGetElement(list.parray.get(), &i, &value);
      locations.push_back(value);
    }
  }
  return locations;
}

// Keeps the path of the attached image so that Saved can read the same file again; Attach
// therefore has to come before Saved.
class Calendar : public SimTest {
 protected:
  std::string Attach(const Json& image) {
    path_ = WriteImage("calendar.json", image);
    AttachImage(path_);
    return path_;
  }
  Json Saved() {
    // The flush writes the phone's state to the image file, and without it the file could still
    // hold what the test wrote there.
    EXPECT_EQ(control_->Flush(), S_OK);
    return ReadJson(path_);
  }
  std::string path_;
};

// A store with three places is taken through listing, reading, writing, filling up, deleting and
// saving. Locations 2 and 3 are taken at the start, so 1 is the only free place: the first write
// has to land there and the next one has to fail.
TEST_F(Calendar, TheIndexedCalendarListsReadsStoresAndDeletesEntries) {
  Attach(Phone("RM-2012", "indexedCalendar",
               {{"capacity", 3},
                {"entries",
                 {{{"location", 2}, {"type", 0}, {"fields", {{"Text", "old"}, {"Recurrence", 2}}}},
                  {{"location", 3}, {"type", 9}}}}}));
  auto service = Create<IQclIndexedCalendarService>(CLSID_QclIndexedCalendarService);
  VARIANT list;
  ASSERT_EQ(service->GetLocations(&list), S_OK);
  EXPECT_EQ(list.vt, VT_ARRAY | VT_I2);
  EXPECT_EQ(Locations(list), (std::vector<LONG>{2, 3}));
  SHORT count = 0;
  ASSERT_EQ(service->GetCount(0.0, &count), S_OK);
  EXPECT_EQ(count, 2);

  // Codes 0-3 are read as they are stored; the data object answers its kind's interface only.
  ComPtr<IQclCalendarEntry> entry;
  ASSERT_EQ(service->ReadEntry(2, &entry), S_OK);
  LONG type = -1;
  ASSERT_EQ(entry->GetType(&type), S_OK);
  EXPECT_EQ(type, 0);
  ComPtr<IUnknown> data;
  ASSERT_EQ(entry->GetData(&data), S_OK);
  // The object does hold a meeting, but one of the indexed calendar, so the meeting interfaces of
  // the other two calendars are refused as well as the interface of another kind.
  EXPECT_FALSE(data.As<IQclLegacyMeetingData>());
  EXPECT_FALSE(data.As<IQclMeetingData>());
  EXPECT_FALSE(data.As<IQclIndexedCallData>());
  auto meeting = data.As<IQclIndexedMeetingData>();
  ASSERT_TRUE(meeting);
  BSTR text;
  LONG recurrence = 0;
  // Starts at something other than blank, so the 0.0 expected below has to come from the call.
  DATE date = 1.0;
  EXPECT_EQ(meeting->GetText(&text), S_OK);
  EXPECT_EQ(text.str(), u"old");
  EXPECT_EQ(meeting->GetRecurrence(&recurrence), S_OK);
  EXPECT_EQ(recurrence, 2);
  EXPECT_EQ(meeting->GetDate(&date), S_OK);  // never set: blank
  EXPECT_EQ(date, 0.0);
  // An entry of a type without a kind answers no field interface.
  ASSERT_EQ(service->ReadEntry(3, &entry), S_OK);
  // The entry can still be listed and read; it is only its fields that cannot be reached.
  ASSERT_EQ(entry->GetData(&data), S_OK);
  EXPECT_FALSE(data.As<IQclIndexedMeetingData>());

  // A new entry needs a type of the written range or the read range before the phone takes it.
  ComPtr<IQclCalendarEntry> fresh;
  ASSERT_EQ(service->CreateEntry(&fresh), S_OK);
  SHORT location = 0;
  EXPECT_EQ(service->WriteEntry(fresh.Get(), &location), E_INVALIDARG);
  EXPECT_EQ(AdapterErrorOf(service), QCLSIM_ERROR_BAD_ARGUMENT);
  // The two services number their kinds differently: this code belongs to the calendar service,
  // and the entry of an indexed calendar refuses it.
  EXPECT_EQ(fresh->SetType(QCL_CAL_REMINDER), E_INVALIDARG);
  ASSERT_EQ(fresh->SetType(QCL_ICAL_BIRTHDAY), S_OK);
  // The type has to be set before the data is used, because it decides which field interface the
  // data object answers.
  ASSERT_EQ(fresh->GetData(&data), S_OK);
  auto birthday = data.As<IQclIndexedBirthdayData>();
  ASSERT_TRUE(birthday);
  EXPECT_EQ(birthday->SetName(BSTR(u"Ann")), S_OK);
  EXPECT_EQ(birthday->SetAudio(VARIANT_TRUE), S_OK);
  ASSERT_EQ(service->WriteEntry(fresh.Get(), &location), S_OK);
  EXPECT_EQ(location, 1);
  // Full at three.
  EXPECT_EQ(service->WriteEntry(fresh.Get(), &location), E_FAIL);
  // Writing the same object again asks for another place and does not replace the entry at
  // location 1, so the full store refuses it.
  EXPECT_EQ(AdapterErrorOf(service), QCL_ERROR_CALENDAR_FULL);

  EXPECT_EQ(service->DeleteEntry(1, 2), S_OK);
  // The location was emptied by the call above, so the same delete now reports an empty place.
  EXPECT_EQ(service->DeleteEntry(1, 2), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(service), QCL_ERROR_CALENDAR_EMPTY);
  // Location 3 is still taken, so the refusal is for the first argument, 0.
  EXPECT_EQ(service->DeleteEntry(0, 3), E_INVALIDARG);

  const Json saved = Saved()["indexedCalendar"]["entries"];
  ASSERT_EQ(saved.size(), 2u);
  // Only the two fields that were set are saved, and the entry stands first because 1 comes before
  // 3.
  EXPECT_EQ(saved[0], (Json{{"location", 1}, {"type", 7}, {"fields", {{"Name", "Ann"}, {"Audio", true}}}}));
  // An entry whose type has no kind is still kept through the save.
  EXPECT_EQ(saved[1]["type"], 9);
}

// The entries in the image name no location and take 1 and 2 in turn. Reading 3 therefore finds an
// empty place and fails with the adapter's own code, while 50 lies outside the range and is
// refused as a bad argument.
TEST_F(Calendar, TheLegacyCalendarEndsAtTheFirstEmptyLocationAndAnswersCapability26) {
  Attach(Phone("NHX-8", "legacyCalendar",
               {{"readable", true}, {"entries", {{{"type", 3}, {"fields", {{"Name", "Pirjo"}}}}, {{"type", 1}}}}}));
  auto service = Create<IQclLegacyCalendarService>(CLSID_QclLegacyCalendarService);
  ComPtr<IQclCalendarEntry> entry;
  ASSERT_EQ(service->ReadEntry(1, &entry), S_OK);
  ComPtr<IUnknown> data;
  ASSERT_EQ(entry->GetData(&data), S_OK);
  // The entry is a birthday, but only the legacy calendar's birthday interface may answer for it.
  EXPECT_FALSE(data.As<IQclIndexedBirthdayData>());
  BSTR name;
  ASSERT_TRUE(data.As<IQclLegacyBirthdayData>());
  EXPECT_EQ(data.As<IQclLegacyBirthdayData>()->GetName(&name), S_OK);
  EXPECT_EQ(name.str(), u"Pirjo");
  EXPECT_EQ(service->EntryDone(), S_OK);
  EXPECT_EQ(service->ReadEntry(3, &entry), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(service), QCL_ERROR_CALENDAR_EMPTY);
  EXPECT_EQ(service->ReadEntry(50, &entry), E_INVALIDARG);

  auto capabilities = Service<IQclCapabilities>(CLSID_QclIdentityService);
  ASSERT_TRUE(capabilities);
  SHORT flag = 0;
  ASSERT_EQ(capabilities->QueryCapability(QCL_CAPABILITY_LEGACY_CALENDAR, &flag), S_OK);
  EXPECT_EQ(flag, 1);
  // A capability the phone lacks is told by the flag and not by a failure. The flag still holds 1
  // from the call before, so the 0 has to be written by this one.
  ASSERT_EQ(capabilities->QueryCapability(27, &flag), S_OK);
  EXPECT_EQ(flag, 0);
  // A current model has no legacy calendar.
  ASSERT_EQ(control_->SwitchImage(BSTR(Utf8ToUtf16(WriteImage("current.json", Phone("RM-2012", "indexedCalendar", Json::object()))))), S_OK);
  // The service object was created before the switch, yet it has to answer for the phone attached
  // now, and with "not supported" where an empty place would give another code.
  EXPECT_EQ(service->ReadEntry(1, &entry), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(service), QCLSIM_ERROR_NOT_SUPPORTED);
}

// The image holds meetings at -4 and 2 and a reminder at 3. The test lists one kind at a time,
// reads a meeting, adds a reminder made through its ProgID and then deletes the meetings.
TEST_F(Calendar, TheCalendarServiceListsEachKindAndTakesCalendarItemsCreatedByProgId) {
  Attach(Phone("RM-2040", "calendar",
               {{"entries",
                 {{{"location", -4}, {"type", 1}},
                  {{"location", 2}, {"type", 1}, {"fields", {{"Subject", "Review"}, {"StartTime", 40000.5}}}},
                  {{"location", 3}, {"type", 512}}}}}));
  auto service = Create<IQclCalendarService>(CLSID_QclCalendarService);
  VARIANT list;
  ASSERT_EQ(service->GetLocations(QCL_CAL_MEETING, &list), S_OK);
  EXPECT_EQ(list.vt, VT_ARRAY | VT_I4);
  // Negative locations are valid here and come first; the entry at 3 is of another kind and is
  // left out.
  EXPECT_EQ(Locations(list), (std::vector<LONG>{-4, 2}));
  // An unknown kind is refused and not answered with an empty list.
  EXPECT_EQ(service->GetLocations(3, &list), E_INVALIDARG);

  ComPtr<IQclCalendarItem> item;
  ASSERT_EQ(service->GetItem(2, &item), S_OK);
  ComPtr<IUnknown> data;
  ASSERT_EQ(item->GetData(&data), S_OK);
  EXPECT_FALSE(data.As<IQclIndexedMeetingData>());
  auto meeting = data.As<IQclMeetingData>();
  ASSERT_TRUE(meeting);
  DATE start = 0.0;
  EXPECT_EQ(meeting->GetStartTime(&start), S_OK);
  // Comparing for equality is sound here, because 40000.5 has an exact binary form.
  EXPECT_EQ(start, 40000.5);

  CLSID clsid{};
  // The ProgID is looked up in the registry, so this also depends on the registration made by
  // SetUpEnvironment.
  ASSERT_EQ(CLSIDFromProgID(kQclCalendarItemProgId, &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_QclCalendarItem);
  auto created = Create<IQclCalendarItem>(clsid);
  LONG location = 0;
  EXPECT_EQ(service->AddItem(created.Get(), &location), E_INVALIDARG);  // no type yet
  EXPECT_EQ(created->SetType(QCL_ICAL_MEMO), E_INVALIDARG);  // an indexed code, not this service's
  ASSERT_EQ(created->SetType(QCL_CAL_REMINDER), S_OK);
  // The item had no kind until SetType, so its data is fetched only now.
  ASSERT_EQ(created->GetData(&data), S_OK);
  ASSERT_TRUE(data.As<IQclReminderData>());
  EXPECT_EQ(data.As<IQclReminderData>()->SetNote(BSTR(u"Garage")), S_OK);
  ASSERT_EQ(service->AddItem(created.Get(), &location), S_OK);
  // 1 is the lowest free location above zero; the meeting at -4 does not draw new items below it.
  EXPECT_EQ(location, 1);

  // DeleteAll clears one kind and keeps the others.
  ASSERT_EQ(service->DeleteAll(QCL_CAL_MEETING), S_OK);
  ASSERT_EQ(service->GetLocations(QCL_CAL_MEETING, &list), S_OK);
  // A kind without entries still gives an array, which Locations checks, only with nothing in it.
  EXPECT_EQ(Locations(list), std::vector<LONG>{});
  ASSERT_EQ(service->GetLocations(QCL_CAL_REMINDER, &list), S_OK);
  // The added reminder and the one from the image are both listed, which shows that neither was
  // taken along with the meetings.
  EXPECT_EQ(Locations(list), (std::vector<LONG>{1, 3}));
  EXPECT_EQ(Saved()["calendar"]["entries"][0],
            (Json{{"location", 1}, {"type", 512}, {"fields", {{"Note", "Garage"}}}}));
}

// The calendars are written as text of their own: what an image holds, every kind of value and
// every character a JSON string escapes, comes back as it was, and as compact JSON text.
TEST_F(Calendar, SavedCalendarsReadAsTheImageHeldThem) {
  // Holds the characters with short JSON escapes, two control characters without one, the delete
  // character, and UTF-8 sequences of two and four bytes. A hex escape in C++ swallows hex digits
  // that follow it, so the character after each one here must not be such a digit.
  const std::string tricky = "Quote \" back \\ slash\ttab\r\nbell\x01\x1f del\x7f \xc3\x85sa \xf0\x9f\x98\x80";
  // A start time appears once as text and once as a number with many digits, next to a negative
  // number, an empty field object and an empty string. A save that converted or dropped any of
  // these would change the section.
  Json image = Phone("RM-2012", "calendar",
                     {{"entries",
                       {{{"location", -4}, {"type", 1}, {"fields", {{"Subject", tricky}, {"StartTime", "2024-05-06T07:08:09"}}}},
                        {{"location", 2}, {"type", 1}, {"fields", {{"StartTime", 45000.123456789}, {"AlarmTime", -15}}}},
                        {{"location", 7}, {"type", 2}, {"fields", Json::object()}},
                        {{"location", 8}, {"type", 512}, {"fields", {{"Note", ""}}}},
                        {{"location", 9}, {"type", 4}, {"fields", {{"Name", "Gone"}}}}}}});
  // Audio is given as true, false and 5, and the legacy calendar's readable flag below as 1.
  // Saving them as plain booleans would lose the last two forms.
  image["indexedCalendar"] = {{"capacity", 5},
                              {"entries", {{{"location", 1}, {"type", 7}, {"fields", {{"Name", "Ann"}, {"Audio", true}}}},
                                           {{"location", 3}, {"type", 7}, {"fields", {{"Audio", false}}}},
                                           {{"location", 4}, {"type", 7}, {"fields", {{"Audio", 5}}}}}}};
  image["legacyCalendar"] = {{"readable", 1},
                             {"entries", {{{"location", 1}, {"type", 3}, {"fields", {{"Name", "Bo"}}}}}}};
  Attach(image);
  // A change, so that the phone is saved: the birthday goes.
  ASSERT_EQ(Create<IQclCalendarService>(CLSID_QclCalendarService)->DeleteAll(QCL_CAL_BIRTHDAY), S_OK);
  // The expected image loses the same entry: index 4 is the one at location 9, the only one of
  // type 4.
  image["calendar"]["entries"].erase(4);
  const Json saved = Saved();
  for (const char* section : {"calendar", "indexedCalendar", "legacyCalendar"}) {
    SCOPED_TRACE(section);
    // Ordered JSON objects compare their members in order, so the save has to keep the order of
    // the keys as well as the values.
    EXPECT_EQ(saved[section], image[section]);
  }
  // The file is read again as raw text because parsing hides spacing and the choice of escapes. It
  // has to match the library's compact output followed by one newline.
  std::ifstream in(path_);
  // The extra parentheses keep this from being read as the declaration of a function.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, saved.dump() + "\n");
}

// Each case is one bad store in an otherwise complete image. The attach has to refuse it, and the
// error text has to contain the given fragment, which is a field name, a location path or, for a
// doubled location, part of the message.
TEST_F(Calendar, ImagesWithFieldsOfAnotherKindOrBadLocationsAreRefused) {
  // Locations are refused when they are out of range or used twice, and an implied location counts
  // like a written one: after an entry at 4, one without a location takes 5, so a third that names
  // 5 collides with it.
  struct Case {
    const char* section;
    Json store;
    const char* field;
  } cases[] = {
      {"indexedCalendar", {{"entries", {{{"type", 4}, {"fields", {{"Subject", "x"}}}}}}}, "Subject"},
      {"indexedCalendar", {{"entries", {{{"type", 9}, {"fields", {{"Date", 1.0}}}}}}}, "Date"},
      {"calendar", {{"entries", {{{"type", 2}, {"fields", {{"Name", 5}}}}}}}, "Name"},
      // The second entry takes the location after the first's.
      {"calendar", {{"entries", {{{"location", 4}, {"type", 2}}, {{"type", 2}}, {{"location", 5}, {"type", 2}}}}},
       "entries[2].location\": location 5 is used twice"},
      {"calendar", {{"entries", {{{"location", 0}, {"type", 2}}}}}, "entries[0].location"},
      {"legacyCalendar", {{"entries", {{{"location", 50}, {"type", 0}}}}}, "location"},
      {"indexedCalendar", {{"entries", {{{"location", 1}, {"type", 4}}, {{"location", 1}, {"type", 5}}}}}, "location"},
  };
  for (const Case& c : cases) {
    // The cases have no names, so the store itself tells in a failure message which one went
    // wrong.
    SCOPED_TRACE(c.store.dump());
    control_->SetImagePath(BSTR(Utf8ToUtf16(WriteImage("bad.json", Phone("RM-2012", c.section, c.store)))));
    // The test calls Attach itself because AttachImage asserts success.
    EXPECT_EQ(control_->Attach(), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    EXPECT_NE(ErrorDescription().find(c.field), std::string::npos) << ErrorDescription();
  }
}

}  // namespace
}  // namespace qclsim_test
