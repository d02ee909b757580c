/*
 * Checks how one line of a script becomes a ScriptCall. ParseScriptLine sets the verb and
 * whichever operands that verb takes (item, checked, text, date, number, hr, adapterError), or
 * returns false with a reason. Good lines go through the Parse helper, which reports an unexpected
 * refusal itself; the malformed ones call ParseScriptLine directly because they need the error
 * text. Nothing is executed, so an item number outside the catalogue can pass here.
 */
#include <gtest/gtest.h>

#include "platform/oledate.h"
#include "tslctl/ScriptLine.h"

namespace tslctl {
namespace {

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. After a
// refusal the call is still returned, so the caller's own checks run too and may fail as well.
ScriptCall Parse(const std::string& line) {
  ScriptCall call;
  std::string error;
  EXPECT_TRUE(ParseScriptLine(line, call, error)) << line << ": " << error;
  return call;
}

TEST(ScriptLine, BlankAndCommentLinesDoNothing) {
  // A lone carriage return counts as blank, so empty lines of a script with CRLF endings do
  // nothing.
  for (const char* line : {"", "   ", "# WritePhone", "  #x", "\r"}) EXPECT_EQ(Parse(line).verb, Verb::None) << line;
}

TEST(ScriptLine, CallsWithoutArguments) {
  const std::pair<const char*, Verb> cases[] = {
      {"State", Verb::State},           {"GetPhoneInfo", Verb::GetPhoneInfo}, {"Initialize", Verb::Initialize},
      {"ErasePhone", Verb::ErasePhone}, {"ReadPhone", Verb::ReadPhone},       {"WritePhone", Verb::WritePhone},
      {"Cancel", Verb::Cancel},         {"GetPhoneDateTime", Verb::GetPhoneDateTime},
      {"wait", Verb::Wait},             {"sleep 10", Verb::Sleep},             {"sim remove", Verb::SimRemove},       {"sim clear", Verb::SimClear},
  };
  for (const auto& [line, verb] : cases) {
    EXPECT_EQ(Parse(line).verb, verb) << line;
    // Surrounding blanks and a trailing carriage return must not become part of the last word or
    // count as an argument.
    EXPECT_EQ(Parse(std::string("  ") + line + " \r").verb, verb) << line;
  }
}

TEST(ScriptLine, ItemsByNumberOrName) {
  EXPECT_EQ(Parse("QueryMemory 0").item, 0);
  EXPECT_EQ(Parse("QuerySupport contacts-sim").item, 150);
  EXPECT_EQ(Parse("IsWrittenToSim 150").verb, Verb::IsWrittenToSim);
  EXPECT_EQ(Parse("ReadFile 999 x.csv").item, 999);
}

TEST(ScriptLine, SelectTakesAnySixteenBitValue) {
  // The value is stored as a signed 16-bit number: 65535 is 0xFFFF and so becomes -1, the same as
  // VARIANT_TRUE, while 1 stays 1 and is not normalised to true. 70000 does not fit in 16 bits and
  // is refused further down.
  const std::pair<const char*, VARIANT_BOOL> cases[] = {
      {"Select 100 true", VARIANT_TRUE}, {"Select 100 false", VARIANT_FALSE}, {"Select 100 1", 1},
      {"Select 100 -1", -1},             {"Select 100 65535", -1},            {"Select 100 -32768", -32768},
  };
  for (const auto& [line, value] : cases) {
    const ScriptCall call = Parse(line);
    EXPECT_EQ(call.item, 100);
    EXPECT_EQ(call.checked, value) << line;
  }
}

TEST(ScriptLine, PathsMayBeQuotedWithEscapes) {
  EXPECT_EQ(Parse("WriteFile 100 /tmp/b/phonebook.csv").text, "/tmp/b/phonebook.csv");
  // Inside quotes, blanks belong to the path and a backslash makes the next quote or backslash
  // literal. The raw strings show the line exactly as a script would hold it.
  EXPECT_EQ(Parse(R"(ReadFile phonebook "/tmp/my backup/a \"b\" \\c.csv")").text, R"(/tmp/my backup/a "b" \c.csv)");
  EXPECT_EQ(Parse("sim attach \"my phone.json\"").text, "my phone.json");
}

TEST(ScriptLine, DatesAsNumbersOrText) {
  // An OLE date counts days from 30 December 1899 with the time as a fraction, so 45413.5 is noon
  // on 1 May 2024.
  EXPECT_DOUBLE_EQ(Parse("PutPhoneDateTime 45413.5").date, 45413.5);
  DATE expected = 0;
  ASSERT_TRUE(tsl::platform::PartsToDate(2024, 5, 1, 12, 30, 0, expected));
  // Seconds may be left out and then count as zero.
  EXPECT_DOUBLE_EQ(Parse("PutPhoneDateTime 2024-05-01T12:30").date, expected);
  ASSERT_TRUE(tsl::platform::PartsToDate(2024, 5, 1, 12, 30, 15, expected));
  EXPECT_DOUBLE_EQ(Parse("PutPhoneDateTime 2024-05-01T12:30:15").date, expected);
}

TEST(ScriptLine, SimulatorLines) {
  ScriptCall delay = Parse("sim delay 250");
  EXPECT_EQ(delay.verb, Verb::SimDelay);
  EXPECT_EQ(delay.number, 250);
  // Without a name the delay applies to the pattern "*".
  EXPECT_EQ(delay.text, "*");
  EXPECT_EQ(Parse("sim delay 0 IdentityDetails.ReadImei").text, "IdentityDetails.ReadImei");

  ScriptCall fault = Parse("sim fault PhonebookService.* always");
  EXPECT_EQ(fault.text, "PhonebookService.*");
  // "always" is stored as -1, where a count would be stored as itself. With no code given, hr
  // defaults to 0x80004005, the general E_FAIL, and adapterError to 0.
  EXPECT_EQ(fault.number, -1);
  EXPECT_EQ(fault.hr, static_cast<HRESULT>(0x80004005u));
  EXPECT_EQ(fault.adapterError, 0);
  fault = Parse("sim fault IdentityDetails.ReadImei 2 0x8007000E 6145");
  EXPECT_EQ(fault.number, 2);
  // The code has its top bit set, so it is a negative HRESULT; the cast gives the expected value
  // the same signed type.
  EXPECT_EQ(fault.hr, static_cast<HRESULT>(0x8007000Eu));
  EXPECT_EQ(fault.adapterError, 6145);
}

TEST(ScriptLine, MalformedLinesAreRefusedWithAReason) {
  // Each row pairs a line with a fragment of its error. Besides missing operands, the rows cover a
  // surplus one ("State 1"), a month 13, a negative delay and an error code without its 0x prefix.
  const std::pair<const char*, const char*> cases[] = {
      {"Bogus", "unknown call \"Bogus\""},
      {"state", "unknown call"},  // names are exact
      {"State 1", "usage: State"},
      {"QueryMemory", "usage: QueryMemory ITEM"},
      {"QueryMemory bogus", "neither a number nor an item name"},
      {"Select 100", "usage: Select"},
      {"Select 100 yes", "usage: Select"},
      {"Select 100 70000", "usage: Select"},
      {"ReadFile 100", "usage: ReadFile ITEM PATH"},
      {"ReadFile 100 \"open", "unterminated string"},
      {"PutPhoneDateTime tomorrow", "neither an OLE date number"},
      {"PutPhoneDateTime 2024-13-01T00:00", "neither an OLE date number"},
      {"sim", "sim needs an action"},
      {"sim explode", "unknown call \"sim explode\""},
      {"sim delay -5", "usage: sim delay"},
      {"sleep", "usage: sleep MS"},
      {"sim fault X", "usage: sim fault"},
      {"sim fault X sometimes", "usage: sim fault"},
      {"sim fault X 1 80004005", "usage: sim fault"},
  };
  for (const auto& [line, message] : cases) {
    ScriptCall call;
    std::string error;
    EXPECT_FALSE(ParseScriptLine(line, call, error)) << line;
    EXPECT_NE(error.find(message), std::string::npos) << line << ": " << error;
  }
}

}  // namespace
}  // namespace tslctl
