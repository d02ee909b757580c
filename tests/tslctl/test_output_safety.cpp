// What tslctl prints of names, paths and file contents: commands that a shell gives back word for
// word, and text that shows no byte a terminal would act on.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tslctl/Format.h"

namespace tslctl {
namespace {

// What `shell -c script` writes on standard output; "<failed>" when it does not end well.
std::string RunShell(const std::string& shell, const std::string& script) {
  int out[2];
  if (pipe(out) != 0) return "<failed>";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl(shell.c_str(), shell.c_str(), "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "<failed>";
}

// A tab is shown as it is; nothing else below 0x20 is.
bool ShowsNoControlBytes(const std::string& text) {
  for (const char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return false;
  return Printable(text) == text;
}

// Names and paths a folder or a file can have, hostile ones first.
const std::vector<std::string> kWords = {
    "odd dir;echo INJECTED",
    "/tmp/it's here",
    "say \"hi\" && $(touch x) `id` $HOME",
    "back\\slash \\x41",
    "!bang *glob? ~tilde {a,b} #hash",
    " lead and trail ",
    "'",
    "ümlaut café/€",
    "new\nline",
    "trailing newline\n\n",
    "esc\x1b]0;title\a and \x1b[31mred",
    "\x1b" "1f hex digits after an escape",
    "tab\there",
    "del\x7f and c1 \xc2\x9b",
    "bad utf-8 \xff\xfe \xc3 and \xed\xa0\x80",
    "quote ' with \x1b and ! after",
    "-starts-with-dash",
};

TEST(ShellQuoted, ShellsReadEveryWordBackAsItWas) {
  // Debian's dash 0.5.12 reads no $'...', so the words that need it are checked on sh only where
  // the sh does.
  const bool shReadsAnsiC = RunShell("/bin/sh", "printf %s $'\\x41'") == "A";
  for (const std::string& word : kWords) {
    const std::string quoted = ShellQuoted(word);
    SCOPED_TRACE(quoted);
    // Nor a tab, which a shell taking the paste would complete on.
    EXPECT_TRUE(ShowsNoControlBytes(quoted) && quoted.find('\t') == std::string::npos);
    EXPECT_EQ(RunShell("/bin/bash", "printf %s " + quoted), word);
    if (quoted.find("$'") == std::string::npos || shReadsAnsiC) {
      EXPECT_EQ(RunShell("/bin/sh", "printf %s " + quoted), word);
    }
  }
}

TEST(ShellQuoted, SafeWordsStayAsTheyAreAndOthersAreQuotedPlainlyWherePossible) {
  EXPECT_EQ(ShellQuoted("/home/me/backup-2024_05.01/a+b=c:d,e@f%g"), "/home/me/backup-2024_05.01/a+b=c:d,e@f%g");
  EXPECT_EQ(ShellQuoted(""), "''");
  EXPECT_EQ(ShellQuoted("odd dir;echo INJECTED"), "'odd dir;echo INJECTED'");
  EXPECT_EQ(ShellQuoted("it's"), "'it'\\''s'");
  EXPECT_EQ(ShellQuoted("café"), "'café'");
  EXPECT_EQ(ShellQuoted("a\x1b" "b"), "$'a\\x1b'$'b'");
  EXPECT_EQ(ShellQuoted("a\nz"), "$'a\\nz'");
}

TEST(Printable, ControlCharactersAndBrokenUtf8AreShownEscaped) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"plain text, tab\tkept", "plain text, tab\tkept"},
      {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {"bell\a and nul", "bell\\x07 and nul"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"two\nlines\r\n", "two\\nlines\\r\\n"},
      {"del\x7f", "del\\x7f"},
      {"c1 csi \xc2\x9b and nel \xc2\x85", "c1 csi \\xc2\\x9b and nel \\xc2\\x85"},
      {"nbsp\xc2\xa0 ü € \xf0\x9f\x98\x80", "nbsp\xc2\xa0 ü € \xf0\x9f\x98\x80"},
      {"bad \xff\xfe", "bad \\xff\\xfe"},
      {"cut \xe2\x82", "cut \\xe2\\x82"},
      {"overlong \xc0\xaf surrogate \xed\xa0\x80", "overlong \\xc0\\xaf surrogate \\xed\\xa0\\x80"},
      {"backslash \\x1b stays", "backslash \\x1b stays"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Printable(c.text), c.shown) << c.shown;
    EXPECT_TRUE(ShowsNoControlBytes(Printable(c.text))) << c.shown;
  }
}

}  // namespace
}  // namespace tslctl
