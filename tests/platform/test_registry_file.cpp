// The ".reg" text: what the parser makes of a file, what it refuses, and what the writer gives.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/regfile.h"
#include "platform/registry.h"

using namespace tsl::registry;

namespace {

// Embedded NULs are kept because a string_view carries its length, but a literal passed without
// one ends at its first NUL. Cases with inner NULs therefore build the view with an explicit
// count.
std::vector<BYTE> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
// Gives text in the form the tree stores for a quoted string: the bytes plus one closing NUL, so
// Sz("a;b") is four bytes long. Data that must lack the NUL is built with Bytes instead.
std::vector<BYTE> Sz(std::string_view text) {
  auto bytes = Bytes(text);
  bytes.push_back(0);
  return bytes;
}

const std::string kHeader = "Windows Registry Editor Version 5.00\n";

// One value that must be in the tree after the parse. An empty valueName means the key's default
// value, which the text writes as @, while a value really named "@" is a different one.
struct Expected {
  std::string keyPath;
  std::string valueName;
  DWORD type;
  std::vector<BYTE> data;
};

struct GoodCase {
  const char* name;
  std::string text;
  // Only the listed values are looked up, so a further value in the tree does not fail the case.
  // Exact counts are checked in DeletedValueAndKeyCaseOfFirstMention.
  std::vector<Expected> values;
  std::vector<std::string> absentKeys;
};

// Returns nullptr both for a path that does not parse and for a key that is not there, so a
// misspelt entry in absentKeys would pass unnoticed. A path that is only a root gives an empty
// name list, for which FindPath yields the root itself.
const RegKey* FindKey(const RegTree& tree, const std::string& keyPath) {
  RootKey root;
  std::vector<std::string> names;
  return ParseKeyPath(keyPath, root, names) ? tree.Root(root).FindPath(names) : nullptr;
}

TEST(RegFileParse, ReadsEveryForm) {
  // Numbers are stored low byte first: dword:0000000a becomes 10, 0, 0, 0. UTF-16 strings are read
  // as 16-bit units, also low byte first, and stored as UTF-8. In the "multi" value 3d,d8,00,de is
  // the pair D83D DE00, which becomes the four bytes F0 9F 98 80, and the two closing zero units
  // become two NUL bytes, 11 bytes in all. The unit 8d,dc is DC8D and gives back the single byte
  // 8D.
  const std::vector<GoodCase> cases = {
      {"bom, crlf, comments and blank lines",
       "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n; a comment\r\n  ; indented comment\r\n"
       "[HKEY_LOCAL_MACHINE\\Software\\Quenda] ; trailing comment\r\n\"Name\"=\"Zorvane\" ; note\r\n",
       {{"HKEY_LOCAL_MACHINE\\Software\\Quenda", "Name", REG_SZ, Sz("Zorvane")}},
       {}},
      {"escapes, and ';' inside quotes is text",
       kHeader + "[HKEY_CLASSES_ROOT\\K]\n\"a\\\\b\\\"c\"=\"C:\\\\dir\\\\\\\"q\\\"\"\n\"semi\"=\"a;b\"\n",
       {{"HKEY_CLASSES_ROOT\\K", "a\\b\"c", REG_SZ, Sz("C:\\dir\\\"q\"")},
        {"HKEY_CLASSES_ROOT\\K", "semi", REG_SZ, Sz("a;b")}},
       {}},
      {"default values of any type, at a root too",
       kHeader + "[HKEY_LOCAL_MACHINE]\n@=\"root\"\n[HKLM\\K]\n@ = dword:1\n\"@\"=\"named at\"\n",
       {{"HKEY_LOCAL_MACHINE", "", REG_SZ, Sz("root")},
        {"HKEY_LOCAL_MACHINE\\K", "", REG_DWORD, {1, 0, 0, 0}},
        {"HKEY_LOCAL_MACHINE\\K", "@", REG_SZ, Sz("named at")}},
       {}},
      {"dwords",
       kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"a\"=dword:0000000a\n\"b\"=DWORD:FFFFFFFE\n\"c\"=dword:0\n",
       {{"HKEY_LOCAL_MACHINE\\K", "a", REG_DWORD, {10, 0, 0, 0}},
        {"HKEY_LOCAL_MACHINE\\K", "b", REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"HKEY_LOCAL_MACHINE\\K", "c", REG_DWORD, {0, 0, 0, 0}}},
       {}},
      {"hex lists, continued over lines, and empty",
       kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"bin\"=hex:01,02,\\\n  Ff, 0 ,\\\n  7f\n\"empty\"=hex:\n"
                 "\"none\"=hex(0):\n\"q\"=hex(b):01,00,00,00,00,00,00,80\n\"odd\"=hex(5):aa\n",
       {{"HKEY_LOCAL_MACHINE\\K", "bin", REG_BINARY, {1, 2, 0xFF, 0, 0x7F}},
        {"HKEY_LOCAL_MACHINE\\K", "empty", REG_BINARY, {}},
        {"HKEY_LOCAL_MACHINE\\K", "none", REG_NONE, {}},
        {"HKEY_LOCAL_MACHINE\\K", "q", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0x80}},
        {"HKEY_LOCAL_MACHINE\\K", "odd", 5, {0xAA}}},
       {}},
      {"UTF-16 expand and multi strings become UTF-8",
       kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"exp\"=hex(2):25,00,50,00,25,00,00,00\n"
                 "\"multi\"=hex(7):61,00,00,00,e9,00,00,00,3d,d8,00,de,00,00,00,00\n"
                 "\"sz\"=hex(1):61,00,0a,00,62,00,00,00\n",
       {{"HKEY_LOCAL_MACHINE\\K", "exp", REG_EXPAND_SZ, Sz("%P%")},
        {"HKEY_LOCAL_MACHINE\\K", "multi", REG_MULTI_SZ, Bytes(std::string_view("a\0\xC3\xA9\0\xF0\x9F\x98\x80\0\0", 11))},
        {"HKEY_LOCAL_MACHINE\\K", "sz", REG_SZ, Sz("a\nb")}},
       {}},
      {"an unpaired U+DC80..U+DCFF is the byte it stands for; other unpaired surrogates are U+FFFD",
       kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"sz\"=hex(1):8d,dc,41,00,00,d8,41,00,ff,dc,00,dc,00,00\n",
       {{"HKEY_LOCAL_MACHINE\\K", "sz", REG_SZ, Sz("\x8D" "A" "\xEF\xBF\xBD" "A" "\xFF" "\xEF\xBF\xBD")}},
       {}},
      {"key names keep ']' and ';', and names keep their case",
       kHeader + "[HKEY_CLASSES_ROOT\\a;b]x]\n\"v\"=\"1\"\n[hkey_classes_root\\A;B]X] ; comment\n\"V\"=\"2\"\n",
       {{"HKEY_CLASSES_ROOT\\a;b]x", "v", REG_SZ, Sz("2")}},
       {}},
      {"deleted keys and values",
       kHeader + "[HKEY_LOCAL_MACHINE\\A\\Sub]\n\"x\"=\"1\"\n[-HKEY_LOCAL_MACHINE\\A]\n[-HKEY_LOCAL_MACHINE\\Never]\n"
                 "[HKEY_LOCAL_MACHINE\\B]\n\"y\"=\"2\"\n\"z\"=\"3\"\n\"y\"=-\n\"missing\"=-\n",
       {{"HKEY_LOCAL_MACHINE\\B", "z", REG_SZ, Sz("3")}},
       {"HKEY_LOCAL_MACHINE\\A"}},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new tree for each case, since parsing adds to what a tree holds and several cases use the
    // same key K.
    RegTree tree;
    std::string error;
    // A failed ASSERT leaves the whole test, not just this case. That is wanted here, because the
    // lookups below would only report follow-on failures.
    ASSERT_TRUE(ParseRegText(c.text, "t.reg", tree, error)) << error;
    for (const Expected& e : c.values) {
      const RegKey* key = FindKey(tree, e.keyPath);
      // Must stop the test on null, as the next line dereferences the pointer. The same holds for
      // the value.
      ASSERT_NE(key, nullptr) << e.keyPath;
      const RegValue* value = key->FindValue(e.valueName);
      ASSERT_NE(value, nullptr) << e.valueName;
      EXPECT_EQ(value->type, e.type) << e.valueName;
      // Compares the raw bytes, so a missing or doubled closing NUL fails even where the visible
      // text agrees.
      EXPECT_EQ(value->data, e.data) << e.valueName;
    }
    for (const std::string& keyPath : c.absentKeys) EXPECT_EQ(FindKey(tree, keyPath), nullptr) << keyPath;
  }
}

// Names match without regard to case, the first spelling stays and the last data wins. "MIXED"
// therefore reopens "Mixed", "NAME" overwrites the data of "Name" with "b", and "GONE"=- removes
// "gone", leaving one key with one value.
TEST(RegFileParse, DeletedValueAndKeyCaseOfFirstMention) {
  RegTree tree;
  std::string error;
  ASSERT_TRUE(ParseRegText(kHeader + "[HKEY_LOCAL_MACHINE\\Mixed]\n\"Name\"=\"a\"\n[HKEY_LOCAL_MACHINE\\MIXED]\n"
                                     "\"NAME\"=\"b\"\n\"gone\"=\"c\"\n\"GONE\"=-\n",
                           "t.reg", tree, error))
      << error;
  const RegKey& root = tree.Root(RootKey::LocalMachine);
  // Besides proving that no second key was made, this guards the [0] accesses that follow. The
  // check on values.size() does the same for the value.
  ASSERT_EQ(root.subkeys.size(), 1u);
  EXPECT_EQ(root.subkeys[0].name, "Mixed");
  ASSERT_EQ(root.subkeys[0].values.size(), 1u);
  EXPECT_EQ(root.subkeys[0].values[0].name, "Name");
  EXPECT_EQ(root.subkeys[0].values[0].data, Sz("b"));
}

// The line is counted from 1, and what is a piece of the message rather than its whole wording, so
// the rest of a message may change freely.
struct BadCase {
  std::string text;
  int line;
  const char* what;
};

// "\\k\\k..." with `levels` names.
std::string Deep(int levels) {
  // Each level adds one separator and one name, so appending Deep(512) to a root name gives a key
  // exactly 512 levels below the root. The text begins with a backslash and must follow a root
  // name directly.
  std::string path;
  for (int i = 0; i < levels; ++i) path += "\\k";
  return path;
}

// The deepest key the platform allows still parses, and its tree copies and writes.
TEST(RegFileParse, AKeyAtTheDepthLimitParses) {
  RegTree tree;
  std::string error;
  ASSERT_TRUE(ParseRegText(kHeader + "[HKEY_LOCAL_MACHINE" + Deep(512) + "]\n\"v\"=dword:1\n", "f.reg", tree, error))
      << error;
  // Formatting the copy instead of the original sends the deep tree through copying, writing and a
  // second parse. The final comparison with the original then covers the three steps at once.
  const RegTree copy = tree;
  RegTree again;
  ASSERT_TRUE(ParseRegText(FormatRegText(copy), "f.reg", again, error)) << error;
  EXPECT_EQ(again, tree);
}

TEST(RegFileParse, RefusesMalformedTextNamingFileAndLine) {
  const std::string k = kHeader + "[HKEY_LOCAL_MACHINE\\K]\n";  // values start on line 3
  const std::vector<BadCase> cases = {
      {"", 1, "first line must be"},
      {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\K]\n", 1, "first line must be"},
      {kHeader + "\"x\"=\"y\"\n", 2, "must follow a [key]"},
      {kHeader + "[HKEY_CURRENT_USER\\K]\n", 2, "is not a key of HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT"},
      {kHeader + "[HKEY_LOCAL_MACHINE\\\\K]\n", 2, "is not a key of"},
      {kHeader + "[HKEY_LOCAL_MACHINE\\K\n", 2, "must end with ']'"},
      {kHeader + "[-HKEY_LOCAL_MACHINE]\n", 2, "root key cannot be deleted"},
      {kHeader + "[-HKEY_LOCAL_MACHINE\\K]\n\"x\"=\"y\"\n", 3, "cannot follow a deleted [-key]"},
      {kHeader + "garbage\n", 2, "expected a [key]"},
      {k + "\"x\"=\"unterminated\n", 3, "no closing '\"'"},
      {k + "\"x\"=\"a\\nb\"\n", 3, "only \\\\ and \\\" may follow a backslash"},
      {k + "\"x\" \"y\"\n", 3, "expected '=' after the value name"},
      {k + "\"x\"=\"y\" junk\n", 3, "unexpected text after the value"},
      {k + "\"x\"=-junk\n", 3, "unexpected text after the value"},
      {k + "\"x\"=text\n", 3, "expected \"text\", dword:, hex:"},
      {k + "\"x\"=dword:123456789\n", 3, "1 to 8 hex digits"},
      {k + "\"x\"=dword:zz\n", 3, "1 to 8 hex digits"},
      {k + "\"x\"=dword:12 34\n", 3, "unexpected text after the value"},
      {k + "\"x\"=hex:01,zz\n", 3, "\"zz\" is not a hex byte"},
      {k + "\"x\"=hex:01,,02\n", 3, "a hex byte is missing"},
      {k + "\"x\"=hex:123\n", 3, "\"123\" is not a hex byte"},
      {k + "\"x\"=hex:01 02\n", 3, "expected ',' between hex bytes"},
      {k + "\"x\"=hex:01,\\\n  02,\\\n  zz\n", 5, "\"zz\" is not a hex byte"},
      {k + "\"x\"=hex:01,\\\n", 3, "ends inside a continued hex list"},
      {k + "\"x\"=hex:01,\n", 3, "ends with ','"},
      {k + "\"x\"=hex(2):41\n", 3, "even number of bytes"},
      {k + "\"x\"=hex(zz):00\n", 3, "hex(...) needs a type"},
      {k + "\"x\"=hex()\n", 3, "hex(...) needs a type"},
      {k + "\"x\"=hex;01\n", 3, "expected ':' after hex"},
      {kHeader + "[HKEY_LOCAL_MACHINE" + Deep(513) + "]\n", 2, "keys may lie at most 512 levels below their root"},
      {kHeader + "[HKEY_LOCAL_MACHINE\\K]\n[HKEY_CLASSES_ROOT" + Deep(40000) + "]\n", 3, "40000 levels deep"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.text);
    RegTree tree;
    std::string error;
    ASSERT_FALSE(ParseRegText(c.text, "/some/dir/bad.reg", tree, error));
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // test. The file name given to the parser must appear unshortened, directory included.
    EXPECT_EQ(error.rfind("/some/dir/bad.reg, line " + std::to_string(c.line) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
  }
}

// Keys and values are added out of order and in mixed case, so that sorted output cannot come from
// insertion order. The reference b is last used before the next key is added to hklm.
RegTree SampleTree() {
  RegTree tree;
  RegKey& hklm = tree.Root(RootKey::LocalMachine);
  RegKey& b = hklm.Add("b");
  b.SetValue({"zeta", REG_DWORD, {0x0A, 0, 0, 0}});
  // The stored text is the four characters x, backslash, quote, y. The writer has to escape the
  // two in the middle, which makes six characters between the quotes in the file.
  b.SetValue({"Alpha", REG_SZ, Sz("x\\\"y")});
  b.SetValue({"", REG_SZ, Sz("default")});
  hklm.Add("A").Add("Empty");
  hklm.Add("c;]");
  tree.Root(RootKey::ClassesRoot).Add("CLSID");
  return tree;
}

// The default value comes first, then "Alpha" before "zeta", and "A" before "b" before "c;]". Keys
// without values are still written, since otherwise they would be lost on reading, but the two
// roots, which hold no values here, get no section of their own.
TEST(RegFileFormat, WritesKeysAndValuesSortedWithoutCase) {
  EXPECT_EQ(FormatRegText(SampleTree()),
            "Windows Registry Editor Version 5.00\n"
            "\n[HKEY_CLASSES_ROOT\\CLSID]\n"
            "\n[HKEY_LOCAL_MACHINE\\A]\n"
            "\n[HKEY_LOCAL_MACHINE\\A\\Empty]\n"
            "\n[HKEY_LOCAL_MACHINE\\b]\n"
            "@=\"default\"\n"
            "\"Alpha\"=\"x\\\\\\\"y\"\n"
            "\"zeta\"=dword:0000000a\n"
            "\n[HKEY_LOCAL_MACHINE\\c;]]\n");
}

TEST(RegFileFormat, SubtreeCarriesItsFullName) {
  const RegTree tree = SampleTree();
  // The key is found as "a" yet written under the path passed in, and its subkey's heading is
  // built on that path too.
  EXPECT_EQ(FormatRegSubtree("HKEY_LOCAL_MACHINE\\A", *tree.Root(RootKey::LocalMachine).Find("a")),
            "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\A]\n\n[HKEY_LOCAL_MACHINE\\A\\Empty]\n");
}

// Puts values that the simple forms cannot hold beside ordinary ones. A quoted string gains a NUL
// when read and dword: always yields four bytes, so "no nul" and the three-byte "short dword" need
// another form to come back unchanged.
TEST(RegFileFormat, EveryValueSurvivesWriteAndRead) {
  RegTree tree;
  RegKey& key = tree.Root(RootKey::LocalMachine).Add("All");
  std::vector<BYTE> every(300);
  // The cast wraps at 256, so the 300 bytes run from 0 to 255 and then from 0 to 43. Each byte
  // value occurs, and the list is far too long for one line.
  for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<BYTE>(i);
  const std::vector<RegValue> values = {
      {"plain", REG_SZ, Sz("caf\xC3\xA9 \"quoted\" \\ ; not a comment")},
      {"lines", REG_SZ, Sz("one\r\ntwo")},
      {"no nul", REG_SZ, Bytes("abc")},
      {"inner nul", REG_SZ, Bytes(std::string_view("a\0b\0", 4))},
      // Bytes that are not UTF-8 beside a NUL or line break, which send the text to its hex form.
      {"not utf-8", REG_SZ, Bytes(std::string_view("\x8d\0\xFF\xC3\n\xED\xA0\x80\xF0\x9F\x98\x80\xC0\xAF\0", 15))},
      {"not utf-8 multi", REG_MULTI_SZ, Bytes(std::string_view("\xE9t\xE9\0\xDC\x80\0\0", 8))},
      {"empty sz", REG_SZ, {}},
      {"expand", REG_EXPAND_SZ, Sz("%HOME%/\xE2\x82\xAC")},
      {"multi", REG_MULTI_SZ, Bytes(std::string_view("one\0two\0\xF0\x9F\x98\x80\0\0", 14))},
      {"binary", REG_BINARY, every},
      {"short dword", REG_DWORD, {1, 2, 3}},
      {"qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"none", REG_NONE, {}},
      {"odd type", 0x1234, {9}},
      {"we\\ird \"name\"", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const RegValue& v : values) key.SetValue(v);
  const std::string text = FormatRegText(tree);
  std::istringstream lines(text);
  // The length excludes the line break. Without continuation lines the 300-byte list alone would
  // take about 900 characters.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  RegTree back;
  std::string error;
  ASSERT_TRUE(ParseRegText(text, "t.reg", back, error)) << error << "\n" << text;
  EXPECT_EQ(back, tree) << text;
  // Writing what was read must give identical text, so saving an unchanged tree does not alter the
  // file.
  EXPECT_EQ(FormatRegText(back), text);
}

TEST(RegFileFormat, KeyPaths) {
  RootKey root;
  std::vector<std::string> names;
  ASSERT_TRUE(ParseKeyPath("hkey_local_machine\\Software\\Quenda", root, names));
  EXPECT_EQ(root, RootKey::LocalMachine);
  EXPECT_EQ(names, (std::vector<std::string>{"Software", "Quenda"}));
  // names still holds two entries from the call above, so this also shows that a successful parse
  // clears the list.
  ASSERT_TRUE(ParseKeyPath("HKCR", root, names));
  EXPECT_EQ(root, RootKey::ClassesRoot);
  EXPECT_TRUE(names.empty());
  // In turn: no root, a root that is not supported, an empty last name, an empty name in the
  // middle, and a separator before the root.
  for (const char* bad : {"", "HKEY_USERS\\x", "HKLM\\", "HKLM\\a\\\\b", "\\HKLM"})
    EXPECT_FALSE(ParseKeyPath(bad, root, names)) << bad;
}

}  // namespace
