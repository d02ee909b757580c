#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "Fakes.h"
#include "items/TextFile.h"
#include "platform/exceptions.h"
#include "platform/files.h"

namespace {

// The temporary stream closes at the end of the statement, so the bytes are on file before a test
// opens it.
void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Binary mode keeps CR, LF and NUL bytes as they are, which the exact comparisons need.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// UTF-16LE bytes of ASCII text.
std::string Le(std::string_view text) {
  // Each character gives its own byte and a zero byte, so "a" becomes 61 00. This holds for ASCII
  // only.
  std::string bytes;
  for (char c : text) bytes += {c, '\0'};
  return bytes;
}

// Returns the exception so that the caller can check its fields. If the file opens after all, the
// test is marked as failed and an empty exception lets the caller carry on.
CFileException OpenFailure(const std::string& path, UINT flags) {
  try {
    CTextFile file(path.c_str(), flags);
  } catch (const CFileException& e) {
    return e;
  }
  ADD_FAILURE() << "opened " << path;
  return CFileException();
}

TEST(TextFile, WritesTheMarkAndCrBeforeEveryLf) {
  ScratchDir dir;
  const std::string path = dir.File("out.csv");
  CTextFile file(path.c_str(), CTextFile::modeCreate | CTextFile::modeWrite);
  file.Write(u"a\nb");
  // The two UTF-8 bytes C3 A9 become the one unit U+00E9, stored as E9 00.
  file.WriteAnsi("\xc3\xa9\n");
  // The string has 7 units, but writing stops at the NUL, so only "cut" reaches the file.
  file.Write(std::u16string(u"cut\0off", 7));
  file.Close();
  // The length 2 is given because the literal holds a zero byte, which would otherwise end it.
  EXPECT_EQ(ReadBytes(path), "\xFF\xFE" + Le("a\r\nb") + std::string("\xE9\x00", 2) + Le("\r\ncut"));
}

TEST(TextFile, ATextLongerThanTheBufferIsWrittenWhole) {
  ScratchDir dir;
  const std::string path = dir.File("long.csv");
  // Lengths of 70001 and 140001 are no round sizes, so a text split at a buffer's edge would show
  // up as lost, doubled or misplaced units.
  const std::string first(70001, 'x'), second(140001, 'y');
  CTextFile file(path.c_str(), CTextFile::modeCreate | CTextFile::modeWrite);
  file.Write(Utf8ToUtf16(first + "\n" + second + "\n"));
  file.Close();
  EXPECT_EQ(ReadBytes(path), "\xFF\xFE" + Le(first + "\r\n" + second + "\r\n"));
}

TEST(TextFile, RawWritingKeepsLineEndsAsTheyAre) {
  ScratchDir dir;
  const std::string path = dir.File("raw.csv");
  CTextFile file(path.c_str(), CTextFile::modeCreate | CTextFile::modeWrite, true);
  file.Write(u"a\n");
  file.Close();
  EXPECT_EQ(ReadBytes(path), "\xFF\xFE" + Le("a\n"));
}

TEST(TextFile, ReadLineDropsCrAndAnswersFalseForEmptyLinesAndTheEnd) {
  ScratchDir dir;
  const std::string path = dir.File("in.csv");
  // Besides normal line ends, the data has a CR inside "two", an empty line, and a last line with
  // no break.
  WriteBytes(path, "\xFF\xFE" + Le("one\r\nt\rwo\r\n\r\nlast"));
  CTextFile file(path.c_str(), CTextFile::modeRead);
  std::u16string line;
  EXPECT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, u"one");
  EXPECT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, u"two");
  // False here means an empty line, not the end: the call still moved past it, and the next one
  // reads "last". A loop that stops at the first false would miss the rest.
  EXPECT_FALSE(file.ReadLine(line));
  EXPECT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, u"last");
  EXPECT_FALSE(file.ReadLine(line));
  EXPECT_TRUE(line.empty());
  // Rewind goes back to the first line and not to the mark, which would otherwise show up as a
  // character before "one".
  file.Rewind();
  EXPECT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, u"one");
}

TEST(TextFile, RawReadingKeepsCrAndFfffEndsTheFile) {
  ScratchDir dir;
  const std::string path = dir.File("in.csv");
  // The 0xFFFF unit ends the line "b" without becoming part of it. The explicit length 4 keeps the
  // zero byte after the b.
  WriteBytes(path, "\xFF\xFE" + Le("a\r\n") + std::string("b\0\xFF\xFF", 4) + Le("c\n"));
  CTextFile file(path.c_str(), CTextFile::modeRead, true);
  std::u16string line;
  EXPECT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, u"a\r");
  EXPECT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, u"b");
}

TEST(TextFile, ReadsLinesLongerThanItsBuffer) {
  ScratchDir dir;
  const std::string path = dir.File("long.csv");
  const std::string text(200001, 'x');
  WriteBytes(path, "\xFF\xFE" + Le(text) + Le("\r\ny"));
  CTextFile file(path.c_str(), CTextFile::modeRead);
  std::u16string line;
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line.size(), text.size());
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, u"y");
}

TEST(TextFile, EveryLineLengthEndsAtItsOwnBreak) {
  // Line ends are searched a block of units at a time: each length puts the break elsewhere in a block.
  ScratchDir dir;
  const std::string path = dir.File("lengths.csv");
  std::string bytes = "\xFF\xFE";
  // The letter changes with the length, so a line mixed up with its neighbour is noticed. Lengths
  // divisible by 3 end in 0xFFFF and the others in CR LF, so reading has to go on after either.
  for (std::size_t length = 1; length <= 40; ++length)
    bytes += Le(std::string(length, static_cast<char>('a' + length % 26))) + (length % 3 ? Le("\r\n") : "\xFF\xFF");
  WriteBytes(path, bytes + "z");  // and a dangling odd byte at the end
  CTextFile file(path.c_str(), CTextFile::modeRead);
  std::u16string line;
  for (std::size_t length = 1; length <= 40; ++length) {
    ASSERT_TRUE(file.ReadLine(line)) << length;
    EXPECT_EQ(line, std::u16string(length, static_cast<char16_t>('a' + length % 26)));
  }
  // The single odd byte makes no unit, so it gives no line.
  EXPECT_FALSE(file.ReadLine(line));
}

TEST(TextFile, PositionsTakenWhileReadingLeadBackToTheirLines) {
  // Lines on both sides of the read buffer's edges: seeking back works in and beyond the buffer.
  ScratchDir dir;
  const std::string path = dir.File("seek.csv");
  std::string bytes = "\xFF\xFE";
  // Up to 49 dots vary the lengths, so line starts fall at irregular offsets. No line is empty, so
  // the first false below is the real end.
  for (int i = 0; i < 3000; ++i) bytes += Le("line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 50), '.') + "\r\n");
  WriteBytes(path, bytes);
  CTextFile file(path.c_str(), CTextFile::modeRead);
  std::vector<LONGLONG> starts;
  std::vector<std::u16string> lines;
  std::u16string line;
  // The position is taken before each read, so it names the start of the line that follows.
  for (LONGLONG at = file.GetPosition(); file.ReadLine(line); at = file.GetPosition()) {
    starts.push_back(at);
    lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 3000u);
  // Positions are byte offsets that include the mark, and they follow the lines handed out, not
  // how far the buffer has read ahead.
  EXPECT_EQ(file.GetPosition(), static_cast<LONGLONG>(bytes.size()));
  // Walks from the last line to the first. The test comes before the decrement takes effect in the
  // body, so the unsigned index reaches 0 without wrapping.
  for (std::size_t i = lines.size(); i-- > 0;) {
    ASSERT_TRUE(file.Seek(starts[i], CTextFile::begin));
    EXPECT_EQ(file.GetPosition(), starts[i]);
    ASSERT_TRUE(file.ReadLine(line));
    ASSERT_EQ(line, lines[i]) << i;
    if (i + 1 < lines.size()) {
      EXPECT_EQ(file.GetPosition(), starts[i + 1]);
      // From here, back over the line just read and one more.
      file.Seek(i > 0 ? starts[i - 1] - file.GetPosition() : 0, i > 0 ? CTextFile::current : CTextFile::begin);
      if (i > 0) {
        ASSERT_TRUE(file.ReadLine(line));
        EXPECT_EQ(line, lines[i - 1]);
      }
    }
  }
}

TEST(TextFile, EitherByteOrderMarkIsAccepted) {
  ScratchDir dir;
  const std::string path = dir.File("swapped.csv");
  // The mark is swapped but the text is still low byte first, and it reads as "x": the mark is
  // accepted without changing how the units are read.
  WriteBytes(path, "\xFE\xFF" + Le("x"));
  CTextFile file(path.c_str(), CTextFile::modeRead);
  std::u16string line;
  EXPECT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, u"x");
}

TEST(TextFile, OpenFailuresCarryTheSystemCodeAndThePath) {
  ScratchDir dir;
  // A file needs a whole mark to open for reading. Plain text, no bytes and half a mark all give
  // the same code.
  WriteBytes(dir.File("nomark.csv"), Le("200\tPIT_CONTACT"));
  WriteBytes(dir.File("empty.csv"), "");
  WriteBytes(dir.File("odd.csv"), "\xFF");
  struct Case {
    std::string path;
    UINT flags;
    LONG code;
    int cause;
  } cases[] = {
      {dir.File("missing.csv"), CTextFile::modeRead, 2, CFileException::fileNotFound},
      {dir.File("no/such/dir.csv"), CTextFile::modeCreate | CTextFile::modeWrite, 3, CFileException::badPath},
      {dir.File("nomark.csv"), CTextFile::modeRead, 13, CFileException::genericException},
      {dir.File("empty.csv"), CTextFile::modeRead, 13, CFileException::genericException},
      {dir.File("odd.csv"), CTextFile::modeRead, 13, CFileException::genericException},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const CFileException e = OpenFailure(c.path, c.flags);
    EXPECT_EQ(e.m_lOsError, c.code);
    EXPECT_EQ(e.m_cause, c.cause);
    EXPECT_EQ(e.m_strFileName, c.path.c_str());
  }
}

TEST(TextFile, AReadOnlyFileCannotBeCreated) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anything";
  ScratchDir dir;
  const std::string path = dir.File("ro.csv");
  { CTextFile(path.c_str(), CTextFile::modeCreate | CTextFile::modeWrite).Close(); }
  // The file must exist before it can be marked read-only, hence the creation just above.
  CTextFile(path.c_str(), CTextFile::modeRead).SetAttributes(FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(OpenFailure(path, CTextFile::modeCreate | CTextFile::modeWrite).m_lOsError, 5);
}

// A file is written as its owner's alone whatever the umask, its attributes give owner-only
// modes, and a link in its place is refused, leaving what it leads to as it was.
TEST(TextFile, AFileIsTheOwnersAloneAndNeverWrittenThroughALink) {
  ScratchDir dir;
  const std::string path = dir.File("new.csv");
  for (const mode_t mask : {022, 077}) {
    std::remove(path.c_str());
    const mode_t before = ::umask(mask);
    { CTextFile(path.c_str(), CTextFile::modeCreate | CTextFile::modeWrite).Close(); }
    ::umask(before);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << mask;
  }
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  const struct {
    DWORD attributes;
    mode_t mode;
  } attributes[] = {{FILE_ATTRIBUTE_READONLY, 0400}, {FILE_ATTRIBUTE_NORMAL, 0600}};
  for (const auto& c : attributes) {
    CTextFile file(path.c_str(), CTextFile::modeRead);
    file.Close();
    EXPECT_TRUE(file.SetAttributes(c.attributes));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.attributes;
  }

  const std::string victim = dir.File("victim.txt"), link = dir.File("link.csv");
  WriteBytes(victim, "victim");
  ASSERT_EQ(::chmod(victim.c_str(), 0644), 0);
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  EXPECT_EQ(OpenFailure(link, CTextFile::modeCreate | CTextFile::modeWrite).m_lOsError, 5);
  EXPECT_EQ(OpenFailure(link, CTextFile::modeRead).m_lOsError, 5);
  {
    // A link swapped in after the file was written: its attributes are not set through it.
    CTextFile file(path.c_str(), CTextFile::modeCreate | CTextFile::modeWrite);
    file.Close();
    ASSERT_EQ(::rename(link.c_str(), path.c_str()), 0);
    EXPECT_FALSE(file.SetAttributes(FILE_ATTRIBUTE_READONLY));
  }
  EXPECT_EQ(ReadBytes(victim), "victim");
  struct stat st {};
  ASSERT_EQ(::stat(victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(TextFile, AFullDiskIsReportedWhenTheDataReachesIt) {
  CTextFile file("/dev/full", CTextFile::modeCreate | CTextFile::modeWrite);
  try {
    // Each line takes 50 bytes with its CR, about 5 MB in all, far more than one small write. The
    // error may come from Write or from Close, so both are inside the try.
    for (int i = 0; i < 100000; ++i) file.Write(u"200\tPIT_CONTACT\t202\tAnn\n");
    file.Close();
    FAIL() << "the failed write went unnoticed";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::diskFull);
    EXPECT_EQ(e.m_lOsError, 112);
    EXPECT_EQ(e.m_strFileName, "/dev/full");
  }
}

TEST(TextFile, AFullDiskAtCloseIsReportedToo) {
  CTextFile file("/dev/full", CTextFile::modeCreate | CTextFile::modeWrite);
  // This short text stays in the buffer, so the write succeeds outside the try and the error
  // appears only at Close.
  file.Write(u"x\n");
  try {
    file.Close();
    FAIL() << "the failed write went unnoticed";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::diskFull);
    EXPECT_EQ(e.m_lOsError, 112);
  }
  // After the failed Close the file counts as closed, and closing again does not report the error
  // a second time.
  EXPECT_NO_THROW(file.Close());
}

TEST(TextFile, FailedSeekIsAFileException) {
  ScratchDir dir;
  const std::string path = dir.File("seek.csv");
  WriteBytes(path, "\xFF\xFE" + Le("abc"));
  CTextFile file(path.c_str(), CTextFile::modeRead);
  EXPECT_THROW(file.Seek(-100, CTextFile::begin), CFileException);
  // The failed seek leaves the file usable. Offset 4 skips the 2 bytes of the mark and the 2 of
  // "a", so "bc" remains.
  EXPECT_TRUE(file.Seek(4, CTextFile::begin));
  std::u16string line;
  EXPECT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, u"bc");
  EXPECT_EQ(file.GetFileName(), path.c_str());
}

}  // namespace
