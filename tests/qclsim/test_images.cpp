// Phone images: what is refused, with which message, and that a refused image attaches nothing.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "PhonebookHelpers.h"
#include "SimFixture.h"

namespace qclsim_test {
namespace {

using Json = nlohmann::ordered_json;

// One row of the refusal table: an edit made to a fresh copy of the demo image, and the exact
// message the attach must then give. A row sets up a single refusal, or, where it plants two
// faults, expects the one that comes first in the list.
struct BadImage {
  // Also becomes the test's name once the characters that are not letters or digits are replaced,
  // so two rows must differ in more than punctuation.
  const char* what;
  // A plain function pointer: the table's lambdas capture nothing and change the image in place.
  void (*edit)(Json&);
  // An empty text marks the rows whose message depends on a position in the written file;
  // ImageText works that message out.
  const char* message;  // after "phone image <path>: "
  // For nesting too deep: the levels open where the edit put the text "NEST", which the image's
  // text then has in place of 100,000 nested arrays; the message names the line and column of
  // the 257th level.
  int nestAt = 0;
};

// Far more than the 256 levels allowed, so the position in the expected message can only come from
// the limit, not from where the brackets end.
constexpr int kNesting = 100000;

// The edits and indices rely on what demo.json holds. For example, the row with SIM capacity 8
// expects contacts[5] to stand at location 9, and the repeat rows expect contacts[0] at 1 and
// contacts[3] at 5. Changing those contacts in the demo image means changing these rows too.
const BadImage kBadImages[] = {
    {"wrong type", [](Json& j) { j["identity"]["imei"] = 356938035643809; }, "\"identity.imei\": expected a string"},
    {"unknown top-level field", [](Json& j) { j["colour"] = "blue"; }, "\"colour\": unknown field"},
    {"unknown nested field", [](Json& j) { j["identity"]["nickname"] = "x"; }, "\"identity.nickname\": unknown field"},
    {"missing section", [](Json& j) { j.erase("identity"); }, "\"identity\": missing"},
    {"missing field", [](Json& j) { j["connection"].erase("mediaType"); }, "\"connection.mediaType\": missing"},
    {"missing version", [](Json& j) { j.erase("version"); }, "\"version\": missing"},
    {"later version", [](Json& j) { j["version"] = 2; }, "\"version\": this simulator reads version 1 only"},
    {"network type", [](Json& j) { j["connection"]["networkType"] = 3; },
     "\"connection.networkType\": expected 0, 1, 2, 5 or 6, not 3"},
    {"media type", [](Json& j) { j["connection"]["mediaType"] = 9; },
     "\"connection.mediaType\": expected a value from 0 to 5, not 9"},
    {"short IMEI", [](Json& j) { j["identity"]["imei"] = "12345"; }, "\"identity.imei\": expected 15 digits"},
    {"impossible date", [](Json& j) { j["clock"] = "2024-02-30T10:00:00"; },
     "\"clock\": expected a time as YYYY-MM-DDTHH:MM:SS"},
    {"capacity type", [](Json& j) { j["phonebook"]["sim"]["capacity"] = "250"; },
     "\"phonebook.sim.capacity\": expected an integer"},
    {"legacy flag type", [](Json& j) { j["identity"]["legacy"] = "yes"; }, "\"identity.legacy\": expected true or false"},
    {"fault code", [](Json& j) { j["faults"] = Json::array({{{"operation", "*"}, {"hresult", "0x00000001"}}}); },
     "\"faults[0].hresult\": expected a failure code as a string \"0x8XXXXXXX\""},
    {"fault count", [](Json& j) { j["faults"] = Json::array({{{"operation", "*"}, {"times", 0}}}); },
     "\"faults[0].times\": expected a value from 1 to 2147483647, not 0"},
    {"fault without effect", [](Json& j) { j["faults"] = Json::array({{{"operation", "*"}}}); },
     "\"faults[0]\": expected a failure (hresult, adapterError, times) or a delay (delayMs)"},
    {"faults not a list", [](Json& j) { j["faults"] = Json::object(); }, "\"faults\": expected an array"},
    {"field not a pair", [](Json& j) { j["phonebook"]["phone"]["contacts"][1]["fields"][0] = Json::array({1}); },
     "\"phonebook.phone.contacts[1].fields[0]\": expected [type, text] or [type, number]"},
    {"number in a text field", [](Json& j) { j["phonebook"]["sim"]["contacts"][0]["fields"][1] = Json::array({7, 5}); },
     "\"phonebook.sim.contacts[0].fields[1]\": field type 7 holds a text"},
    {"text in a numeric field", [](Json& j) { j["phonebook"]["phone"]["contacts"][0]["fields"][4] = Json::array({16, "1"}); },
     "\"phonebook.phone.contacts[0].fields[4]\": field type 16 holds a 32-bit number"},
    {"field type", [](Json& j) { j["phonebook"]["phone"]["contacts"][0]["fields"][0] = Json::array({256, "x"}); },
     "\"phonebook.phone.contacts[0].fields[0]\": expected a field type from 0 to 255"},
    // The contact lists are read contact by contact as the image is parsed.
    {"contact not an object", [](Json& j) { j["phonebook"]["phone"]["contacts"][2] = 7; },
     "\"phonebook.phone.contacts[2]\": expected an object"},
    {"unknown contact field", [](Json& j) { j["phonebook"]["voiceMailbox"]["contacts"][0]["speed"] = 1; },
     "\"phonebook.voiceMailbox.contacts[0].speed\": unknown field"},
    {"contacts not a list", [](Json& j) { j["phonebook"]["sim"]["contacts"] = Json::object(); },
     "\"phonebook.sim.contacts\": expected an array"},
    {"location twice", [](Json& j) { j["phonebook"]["sim"]["contacts"][1]["location"] = 1; },
     "\"phonebook.sim.contacts[1].location\": location 1 is used twice"},
    {"location past the capacity", [](Json& j) { j["phonebook"]["sim"]["capacity"] = 8; },
     "\"phonebook.sim.contacts[5].location\": location 9 is beyond the capacity 8"},
    // Out of location order the first fault in the list's order is the one named.
    {"repeat before a location past the capacity", [](Json& j) {
       // Plants two faults: contacts[5] at location 9 now exceeds the capacity, and contacts[1]
       // will take the location of contacts[3]. The repeat shows at index 3, before index 5 is
       // reached, so the repeat is reported.
       j["phonebook"]["sim"]["capacity"] = 8;
       j["phonebook"]["sim"]["contacts"][1]["location"] = 5;
     },
     "\"phonebook.sim.contacts[3].location\": location 5 is used twice"},
    {"location past the capacity before its repeat", [](Json& j) {
       // The reverse of the row above: contacts[1] moves to 9, where contacts[5] already is. Index
       // 1 is already past the capacity 8, so that is reported and the repeat at index 5 is never
       // named.
       j["phonebook"]["sim"]["capacity"] = 8;
       j["phonebook"]["sim"]["contacts"][1]["location"] = 9;
     },
     "\"phonebook.sim.contacts[1].location\": location 9 is beyond the capacity 8"},
    {"implied location past the last", [](Json& j) {
       // A contact without a location takes the one after its predecessor's. With the predecessor
       // at 2147483647 that is 2147483648, one more than a signed 32-bit number holds; the message
       // must show this value and not a wrapped negative one.
       Json& sim = j["phonebook"]["sim"];
       // Raised to the largest value so that contacts[4] is itself accepted and the refusal falls
       // on contacts[5].
       sim["capacity"] = 2147483647;
       sim["contacts"][4]["location"] = 2147483647;
       sim["contacts"][5].erase("location");
     },
     "\"phonebook.sim.contacts[5].location\": location 2147483648 is beyond the capacity 2147483647"},
    {"name length", [](Json& j) { j["phonebook"]["sim"]["nameLength"] = 0; },
     "\"phonebook.sim.nameLength\": expected a value from 1 to 2147483647, not 0"},
    {"unknown group field", [](Json& j) { j["phonebook"]["callerGroups"][2]["colour"] = "red"; },
     "\"phonebook.callerGroups[2].colour\": unknown field"},
    {"icon bytes", [](Json& j) { j["phonebook"]["callerGroups"][0]["icon"]["bytes"] = "00480"; },
     "\"phonebook.callerGroups[0].icon.bytes\": expected an even number of hexadecimal digits"},
    {"icon format", [](Json& j) { j["phonebook"]["callerGroups"][0]["icon"]["format"] = Json::array({4, 0, 72}); },
     "\"phonebook.callerGroups[0].icon.format\": expected four integers"},
    {"tone id", [](Json& j) { j["tones"][3]["id"] = 40000; },
     "\"tones[3].id\": expected a value from -32768 to 32767, not 40000"},
    // Settings, MMS and the call registers.
    {"setting out of 16 bits", [](Json& j) { j["settings"]["phonebookView"] = 40000; },
     "\"settings.phonebookView\": expected a value from -32768 to 32767, not 40000"},
    {"mms flag", [](Json& j) { j["mms"]["allowAdverts"] = 1; }, "\"mms.allowAdverts\": expected true or false"},
    {"call register", [](Json& j) { j["phonebook"]["callRegisters"]["redialled"] = Json::object(); },
     "\"phonebook.callRegisters.redialled\": unknown field"},
    {"call register full", [](Json& j) { j["phonebook"]["callRegisters"]["missed"]["capacity"] = 1; },
     "\"phonebook.callRegisters.missed.entries\": 2 entries exceed the capacity 1"},
    // To-do list, notepad and voice memos.
    {"to-do location twice", [](Json& j) { j["todo"]["entries"][1]["location"] = 1; },
     "\"todo.entries[1].location\": location 1 is used twice"},
    {"text of a note of another type", [](Json& j) { j["notepad"]["notes"][2]["text"] = "x"; },
     "\"notepad.notes[2].text\": only a text note (type 0) has a text"},
    {"note past the capacity", [](Json& j) { j["notepad"]["capacity"] = 2; },
     "\"notepad.notes[2].location\": location 3 is beyond the capacity 2"},
    {"memo identifier twice", [](Json& j) { j["voiceMemos"][1]["id"] = 1; },
     "\"voiceMemos[1].id\": identifier 1 is used twice"},
    {"memo identifier", [](Json& j) { j["voiceMemos"][0]["id"] = 40000; },
     "\"voiceMemos[0].id\": expected a value from 1 to 32767, not 40000"},
    {"memo time", [](Json& j) { j["voiceMemos"][0]["recordTime"] = "yesterday"; },
     "\"voiceMemos[0].recordTime\": expected a time as YYYY-MM-DDTHH:MM:SS"},
    // Dates: every section reads the one form, each field its full width of digits.
    {"message date with short fields",
     [](Json& j) { j["messages"]["folders"][1]["sim"][0]["message"]["values"]["17"] = "2026-1-2T8:0:0"; },
     "\"messages.folders[1].sim[0].message.values.17\": expected a date \"YYYY-MM-DDTHH:MM:SS\""},
    {"clock with a space for a digit", [](Json& j) { j["clock"] = "2026-01-02T08:00: 5"; },
     "\"clock\": expected a time as YYYY-MM-DDTHH:MM:SS"},
    {"memo time with a sign", [](Json& j) { j["voiceMemos"][0]["alarmTime"] = "2026-+1-02T08:00:00"; },
     "\"voiceMemos[0].alarmTime\": expected a time as YYYY-MM-DDTHH:MM:SS"},
    {"memo sound", [](Json& j) { j["voiceMemos"][1]["sound"] = "52x9"; },
     "\"voiceMemos[1].sound\": expected hexadecimal digits"},
    // SMS settings.
    {"sms set count below the sets", [](Json& j) { j["smsSettings"]["setCount"] = 2; },
     "\"smsSettings.setCount\": below the number of sets listed"},
    {"sms set byte", [](Json& j) { j["smsSettings"]["gsmSets"][1]["validityPeriod"] = 256; },
     "\"smsSettings.gsmSets[1].validityPeriod\": expected a value from 0 to 255, not 256"},
    // FM radio.
    {"radio index twice", [](Json& j) { j["radio"]["channels"][1]["index"] = 0; },
     "\"radio.channels[1].index\": a second channel with this index"},
    {"radio index of an empty position", [](Json& j) { j["radio"]["channels"][0]["index"] = 255; },
     "\"radio.channels[0].index\": expected a value from 0 to 254, not 255"},
    {"radio position", [](Json& j) { j["radio"]["sets"][1]["positions"][2] = 256; },
     "\"radio.sets[1].positions[2]\": expected an integer from 0 to 255"},
    {"radio frequency", [](Json& j) { j["radio"]["channels"][2]["frequency"] = "101.1"; },
     "\"radio.channels[2].frequency\": expected a number"},
    // Nesting deeper than 256 levels, wherever the parse meets it: in a section read whole, in a
    // contact read straight from the text, in a calendar entry handed over as it is parsed.
    {"faults nested too deep", [](Json& j) { j["faults"] = "NEST"; }, "", 1},
    {"contact field nested too deep", [](Json& j) { j["phonebook"]["sim"]["contacts"][1]["fields"][0][1] = "NEST"; },
     "", 7},
    {"calendar entry nested too deep", [](Json& j) { j["calendar"]["entries"][0]["NEST"] = 1; }, "", 4},
    // 256 levels are read, and refused for what they hold.
    {"faults nested 256 levels", [](Json& j) { j["faults"] = "NEST255"; },
     "\"faults[0]\": expected an object"},
};

// The image as text, with the nesting the case asks for in place of its mark.
std::string ImageText(const BadImage& bad, const Json& image, std::string* message) {
  // An indent of 1 puts every member on a line of its own, which gives the line and column
  // computed below something definite to count.
  std::string text = image.dump(1);
  // The mark is either a value, as in "faults": "NEST", or a member's name with the value 1, as in
  // the calendar row. The two need different spans cut out of the text.
  const bool asKey = text.find("\"NEST\":") != std::string::npos;
  // The value form is searched without its closing quote so that it finds "NEST255" as well as
  // "NEST".
  const std::size_t at = text.find(asKey ? "\"NEST\": 1" : "\"NEST");
  // Rows without a mark are written as edited and keep the message from the table.
  if (at == std::string::npos) return text;
  // One past the last character to replace: the digit 1 after the member's name, or the closing
  // quote of the value. The search starts at at + 1 to step over the opening quote.
  const std::size_t end = text.find_first_of(asKey ? "1" : "\"", at + 1) + 1;
  // The 255 arrays stand inside the image's outermost object and so reach exactly level 256, the
  // deepest that is still read.
  const int levels = text.compare(at, 8, "\"NEST255") == 0 ? 255 : kNesting;
  // Opens and closes the same number of brackets, so the text remains well-formed JSON and depth
  // is the only thing to refuse while parsing. In the member form the name becomes "deep", keeping
  // a value in the entry's object.
  text.replace(at, end - at, (asKey ? "\"deep\": " : "") + std::string(levels, '[') + std::string(levels, ']'));
  if (bad.message[0] == '\0') {
    // The first bracket opens the level after those around the mark.
    const std::size_t lineStart = text.rfind('\n', at) + 1;
    // The 8 skips the text "deep": with its quotes, colon and space, written in front of the
    // brackets in the member form.
    const std::size_t first = at + (asKey ? 8 : 0);
    // Lines count from 1. The brackets contain no line break, so the 257th level is on the mark's
    // own line and only the column moves. For the faults row the first bracket is at column 12 and
    // opens level 2; level 257 is 256 - 1 = 255 brackets further, at column 267.
    const long line = std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + 1;
    *message = "line " + std::to_string(line) + ", column " +
               std::to_string(first - lineStart + 1 + static_cast<std::size_t>(256 - bad.nestAt)) +
               ": arrays and objects nested deeper than 256 levels";
  }
  return text;
}

// Each row runs as a test of its own with the SimTest set-up and tear-down around it, so a fault
// in one row leaves no phone or image state for the next.
class ImageErrors : public SimTest, public ::testing::WithParamInterface<BadImage> {};

// Takes a row through the whole path a client sees: write the file, set its path, attach, read the
// error text. The message is compared in full, so a second complaint or a different field name
// fails the test.
TEST_P(ImageErrors, AreRefusedWithOneMessageNamingTheField) {
  // DemoImage returns a value, so the edit touches this test's copy only.
  Json image = DemoImage();
  GetParam().edit(image);
  // Starts as the table's text; ImageText overwrites it for the rows with an empty message.
  std::string message = GetParam().message;
  const std::string path = (TempDir() / "bad.json").string();
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before Attach opens it.
  std::ofstream(path, std::ios::binary) << ImageText(GetParam(), image, &message);
  // Setting the path succeeds even for a bad image; the contents are judged by Attach.
  ASSERT_EQ(control_->SetImagePath(BSTR(Utf8ToUtf16(path))), S_OK);
  EXPECT_EQ(control_->Attach(), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
  // Read straight after the failed call, because the text comes from the thread's error object,
  // which later calls may change.
  EXPECT_EQ(ErrorDescription(), "phone image " + path + ": " + message);

  // Nothing attached: the phone answers as an absent phone.
  ComPtr<IQclTerminal> terminal;
  EXPECT_EQ(manager_->GetCurrentTerminal(&terminal), E_FAIL);
  // S_FALSE says there was no phone to remove; after a successful attach the same call gives S_OK,
  // as ShippedImagesLoad checks.
  EXPECT_EQ(control_->Remove(), S_FALSE);
}

INSTANTIATE_TEST_SUITE_P(Table, ImageErrors, ::testing::ValuesIn(kBadImages),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and requires them to be unique within the suite: "to-do
                           // location twice" becomes "to_do_location_twice".
                           std::string name = info.param.what;
                           // The cast is needed because std::isalnum is undefined for negative
                           // values, which a plain char may hold.
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// The contact lists are read straight from the text where they hold what an image usually
// does; the cases are those where such a reader could part from the full parse.
struct ContactText {
  // Turned into the test's name in the same way as in the table of bad images.
  const char* what;
  // A view with its own length, so that a row can contain a zero byte: the row that does gives 19
  // characters, where a plain C string would end after 10.
  std::string_view contacts;  // the SIM's contact list as text (or more text after the list's key)
  // Location and fields of each contact, with numbers given as text: -0 is expected back as "0". A
  // contact without a location counts on from the one before, or from 1 at the start.
  std::vector<std::pair<LONG, Fields>> read;  // what the SIM then holds
  // Null means the image must attach and read holds the result; with any other value read is not
  // looked at.
  const char* message;  // else: the refusal after "phone image <path>: "; "" for the JSON parser's
};

// Repetition has two outcomes here. A member repeated inside a contact keeps its last value, so
// the location given as 5 and then 4 is 4. A repeated list key adds its contacts behind the
// earlier ones: "A" stays at location 1 and "B" takes 2.
const ContactText kContactTexts[] = {
    {"escapes", R"([{"location": 3, "fields": [[1, "a\"b\\c\/d\b\f\n\r\te"]]}])",
     {{3, {{1, "a\"b\\c/d\b\f\n\r\te"}}}}, nullptr},
    {"unicode escapes and a surrogate pair", R"([{"fields": [[1, "\u00e9\u20AC\ud83d\ude00\u0000!"]]}])",
     {{1, {{1, std::string("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\0!", 11)}}}}, nullptr},
    {"UTF-8 as it stands", "[{\"fields\": [[1, \"M\xC3\xBCller \xF0\x9F\x98\x80\"]]}]",
     {{1, {{1, "M\xC3\xBCller \xF0\x9F\x98\x80"}}}}, nullptr},
    {"white space, member order and number limits",
     " [ {\n\"fields\" : [ [ 1 , \"X\" ] ,\t[16,-0], [20, -2147483648], [21, 2147483647] ] , \"location\" : 2 } ,{\"fields\":[]} ] ",
     {{2, {{1, "X"}, {16, "0"}, {20, "-2147483648"}, {21, "2147483647"}}}, {3, {}}}, nullptr},
    {"repeated member: its last value", R"([{"fields": [[1, "A"]], "location": 5, "fields": [[1, "B"]], "location": 4}])",
     {{4, {{1, "B"}}}}, nullptr},
    {"empty list", "[]", {}, nullptr},
    {"location zero", R"([{"location": 0, "fields": []}])", {},
     "\"phonebook.sim.contacts[0].location\": expected a value from 1 to 2147483647, not 0"},
    {"location with a fraction", R"([{"location": 1.0, "fields": []}])", {},
     "\"phonebook.sim.contacts[0].location\": expected an integer"},
    {"number past 32 bits", R"([{"fields": [[16, 2147483648]]}])", {},
     "\"phonebook.sim.contacts[0].fields[0]\": field type 16 holds a 32-bit number"},
    {"number past 64 bits", R"([{"fields": [[16, 99999999999999999999]]}])", {},
     "\"phonebook.sim.contacts[0].fields[0]\": field type 16 holds a 32-bit number"},
    {"field type with an exponent", R"([{"fields": [[1e0, "x"]]}])", {},
     "\"phonebook.sim.contacts[0].fields[0]\": expected [type, text] or [type, number]"},
    {"missing fields", R"([{"fields": []}, {"location": 9}])", {}, "\"phonebook.sim.contacts[1].fields\": missing"},
    {"extra member", R"([{"fields": [], "name": "x"}])", {}, "\"phonebook.sim.contacts[0].name\": unknown field"},
    {"fields not a list", R"([{"fields": {}}])", {}, "\"phonebook.sim.contacts[0].fields\": expected an array"},
    {"three in a field", R"([{"fields": [[1, "x", 2]]}])", {},
     "\"phonebook.sim.contacts[0].fields[0]\": expected [type, text] or [type, number]"},
    {"lone high surrogate", R"([{"fields": [[1, "\ud800x"]]}])", {}, ""},
    {"lone low surrogate", R"([{"fields": [[1, "\udc00"]]}])", {}, ""},
    {"ill-formed UTF-8", "[{\"fields\": [[1, \"\xC0\xAF\"]]}]", {}, ""},
    {"a replacement character as it stands", "[{\"fields\": [[1, \"a\xEF\xBF\xBD\"]]}]", {{1, {{1, "a\xEF\xBF\xBD"}}}},
     nullptr},
    {"ill-formed UTF-8 beside a replacement character", "[{\"fields\": [[1, \"\xF0\xEF\xBF\xBD\"]]}]", {}, ""},
    {"control character in a text", "[{\"fields\": [[1, \"a\tb\"]]}]", {}, ""},
    {"leading zero", R"([{"location": 01, "fields": []}])", {}, ""},
    {"trailing comma", R"([{"fields": []},])", {}, ""},
    {"unknown escape", R"([{"fields": [[1, "\x41"]]}])", {}, ""},
    // The JSON parser ends the text at a zero byte.
    {"zero byte after a value", std::string_view("[], \"x\": 1\0, \"y\": 2", 19), {}, ""},
    {"a second list under the same key", R"([{"fields": [[1, "A"]]}], "contacts": [{"fields": [[1, "B"]]}])",
     {{1, {{1, "A"}}}, {2, {{1, "B"}}}}, nullptr},
};

class ContactTexts : public SimTest, public ::testing::WithParamInterface<ContactText> {};

// Accepted rows are checked by reading the SIM memory back through the phonebook service, refused
// rows by the error text.
TEST_P(ContactTexts, ReadAsTheFullParseReadsThem) {
  const ContactText& c = GetParam();
  Json image = DemoImage();
  // A marker string stands in for the list, since rows with a leading zero, ill-formed UTF-8 or a
  // zero byte could not be produced by writing out a Json value.
  image["phonebook"]["sim"]["contacts"] = "@contacts@";
  std::string text = image.dump();
  // 12 is the marker's length with both quotes; they must go too, or the list would end up inside
  // a string.
  text.replace(text.find("\"@contacts@\""), 12, c.contacts);
  const std::string path = (TempDir() / "contacts.json").string();
  // Writing a std::string puts out its full length, including any zero byte in the row.
  std::ofstream(path, std::ios::binary) << text;
  ASSERT_EQ(control_->SetImagePath(BSTR(Utf8ToUtf16(path))), S_OK);
  if (c.message == nullptr) {
    // Stops the test on a refusal and prints its reason, since reading the SIM afterwards would
    // only add misleading failures.
    ASSERT_EQ(control_->Attach(), S_OK) << ErrorDescription();
    const Listing sim = ReadMemory(Service<IQclPhonebookService>(CLSID_QclPhonebookService), kSimMemory);
    // Compares the entire list, so an extra, missing or misplaced contact fails as well as a wrong
    // text.
    EXPECT_EQ(sim.entries, c.read);
    return;
  }
  std::string message = c.message;
  // The expected text is taken from the JSON library itself, run on the same input. The row then
  // demands the very wording and position a full parse gives, without copying them into the table.
  if (message.empty()) {
    try {
      const Json parsed = Json::parse(text);
      // Guards the table: a row that claims to be no JSON but parses would leave nothing to
      // compare. The output is cut to 80 characters because the text is a whole phone image.
      FAIL() << "the text is JSON: " << parsed.dump().substr(0, 80);
    } catch (const Json::exception& e) {
      message = std::string("not valid JSON: ") + e.what();
    }
  }
  EXPECT_EQ(control_->Attach(), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
  // The message reaches the caller in UTF-16, where a stray byte it quotes has become U+FFFD.
  EXPECT_EQ(ErrorDescription(), Utf16ToUtf8(Utf8ToUtf16("phone image " + path + ": " + message)));
}

INSTANTIATE_TEST_SUITE_P(Table, ContactTexts, ::testing::ValuesIn(kContactTexts), [](const auto& info) {
  std::string name = info.param.what;
  // A colon or a space becomes one underscore each, so "repeated member: its last value" turns
  // into "repeated_member__its_last_value".
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

// The calendar's entries have gone to the calendar by the time the text after the image shows
// it is no JSON; the refusal is still the parser's own, not a calendar taking its entries twice.
TEST_F(SimTest, TextAfterTheImageIsRefusedAsNoJson) {
  std::string text = DemoImage().dump();
  // Json keeps its members in order, so this checks the order the case depends on. If the demo
  // image were rearranged, the test would stop here instead of quietly testing another situation.
  ASSERT_LT(text.find("\"phonebook\""), text.find("\"calendar\""));
  // The image before it is complete and valid, so the parser can object only after it has passed
  // the last closing brace.
  text += " x";
  std::string message;
  try {
    const Json parsed = Json::parse(text);
    // Reached only if the library accepted the trailing text, in which case there is no message to
    // compare with.
    FAIL() << "the text is JSON";
  } catch (const Json::exception& e) {
    message = std::string("not valid JSON: ") + e.what();
  }
  const std::string path = (TempDir() / "trailing.json").string();
  std::ofstream(path, std::ios::binary) << text;
  ASSERT_EQ(control_->SetImagePath(BSTR(Utf8ToUtf16(path))), S_OK);
  EXPECT_EQ(control_->Attach(), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
  EXPECT_EQ(ErrorDescription(), "phone image " + path + ": " + message);
}

// Separates two kinds of failure by their codes: a file that can be read but not understood gives
// ERROR_INVALID_DATA, one that cannot be opened gives ERROR_FILE_NOT_FOUND.
TEST_F(SimTest, ImageThatIsNoJsonOrNoFileIsRefused) {
  const std::string garbled = (TempDir() / "garbled.json").string();
  // An object that breaks off after a comma, so the parser runs into the end of the text.
  std::ofstream(garbled) << "{ \"version\": 1, ";
  control_->SetImagePath(BSTR(Utf8ToUtf16(garbled)));
  EXPECT_EQ(control_->Attach(), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
  // rfind with position 0 matches only at the start, which makes this a prefix test; the parser's
  // own wording after the prefix is left open.
  EXPECT_EQ(ErrorDescription().rfind("phone image " + garbled + ": not valid JSON: ", 0), 0u);

  // Only the name is made; no file is written under it.
  const std::string missing = (TempDir() / "missing.json").string();
  control_->SetImagePath(BSTR(Utf8ToUtf16(missing)));
  EXPECT_EQ(control_->Attach(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // The last part is the operating system's text for a missing file, so this line depends on the
  // platform's wording.
  EXPECT_EQ(ErrorDescription(), "phone image " + missing + ": cannot open: No such file or directory");

  control_->SetImagePath(BSTR(u""));
  EXPECT_EQ(control_->Attach(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

// Shows that both images load as they stand, without the edits the other tests make.
TEST_F(SimTest, ShippedImagesLoad) {
  for (const char* name : {"demo.json", "legacy.json"}) {
    // A copy: attaching puts a lock file beside the image, which the source tree must not get.
    const std::filesystem::path copy = TempDir() / (std::string("shipped-") + name);
    // The "/" is joined to the macro at compile time, so QCLSIM_PHONES_DIR must be defined as a
    // string literal. Overwriting lets the copy succeed when one is already there.
    std::filesystem::copy_file(std::string(QCLSIM_PHONES_DIR "/") + name, copy,
                               std::filesystem::copy_options::overwrite_existing);
    AttachImage(copy.string());
    // Takes the phone away before the next image is attached; S_OK also confirms that this one
    // really was attached.
    EXPECT_EQ(control_->Remove(), S_OK);
  }
}

}  // namespace
}  // namespace qclsim_test
