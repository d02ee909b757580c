/*
 * Checks the SHA-256 hashing and the backup manifest that relies on it. The hash tests compare
 * known digests, then the default and portable ways against each other, whole and in pieces. The
 * manifest tests work in a temporary folder: files are written first, described into a Manifest,
 * stored and read back, and CheckFile then compares the disk with what was recorded. Damaged
 * manifests must end in a CFailure.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "tslctl/Failure.h"
#include "tslctl/Manifest.h"
#include "tslctl/Sha256.h"

namespace fs = std::filesystem;

namespace tslctl {
namespace {

TEST(Sha256, KnownDigests) {
  const struct {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sha256Hex(c.input), c.digest) << c.input.size();
    EXPECT_EQ(Sha256Hex(c.input, CSha256::Way::Portable), c.digest) << c.input.size();
  }
}

// The processor's instructions, where this machine has them, and the portable rounds agree on every
// length round the block and padding edges, and on input fed in uneven pieces.
TEST(Sha256, BothWaysAgreeOnEveryLengthAndSplit) {
  std::string bytes;
  // The odd factor makes the low byte run through all 256 values before it repeats: 7, 138, 13 and
  // so on. 300 bytes give four full 64-byte blocks and 44 bytes more.
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>((i * 131 + 7) & 0xFF);
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    const std::string_view input(bytes.data(), length);
    const std::string portable = Sha256Hex(input, CSha256::Way::Portable);
    ASSERT_EQ(Sha256Hex(input), portable) << length;
    CSha256 pieces;
    // The step and the piece size must use the same expression, or bytes would be skipped or
    // hashed twice. Pieces start at 0, 1, 3, 7, 15, 31, 63, 127 and so on; the last is cut to what
    // remains, and length 0 makes no Update call at all.
    for (std::size_t at = 0; at < length; at += 1 + at % 70) {
      pieces.Update(input.data() + at, std::min(length - at, 1 + at % 70));
    }
    ASSERT_EQ(pieces.HexDigest(), portable) << length;
  }
}

class ManifestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/tslctl_manifest_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call reads it. Opening it again truncates, which lets a test replace a file.
  void WriteFile(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  fs::path dir_;
};

TEST_F(ManifestTest, WrittenManifestReadsBackAndChecksItsFiles) {
  WriteFile("phonebook.csv", "contacts");
  WriteFile("T.WAV", "sound");
  Manifest manifest;
  manifest.tool = "tslctl 1.0";
  manifest.phoneId = "QD-1";
  manifest.files = {DescribeFile(dir_, "phonebook.csv", "phonebook.csv")};
  // The last argument comes back as the entry's part, which ties T.WAV to the partial file it
  // belongs to.
  manifest.partial = {DescribeFile(dir_, "T.WAV", "messages.partial.csv")};
  WriteManifest(dir_, manifest, fs::perms::owner_read | fs::perms::owner_write);
  const std::optional<Manifest> read = ReadManifest(dir_);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->phoneId, "QD-1");
  ASSERT_EQ(read->files.size(), 1u);
  EXPECT_EQ(read->files[0].size, 8u);
  EXPECT_EQ(CheckFile(dir_, read->files[0]), "");
  EXPECT_TRUE(read->IsPartial("T.WAV"));
  EXPECT_EQ(read->partial[0].part, "messages.partial.csv");
  // Still eight bytes, so the size matches and only the digest can reveal the change.
  WriteFile("phonebook.csv", "contactz");
  EXPECT_NE(CheckFile(dir_, read->files[0]).find("checksum"), std::string::npos);
  // Now 14 bytes against the 8 recorded, and the message has to give the size found.
  WriteFile("phonebook.csv", "contacts, more");
  EXPECT_NE(CheckFile(dir_, read->files[0]).find("14 bytes"), std::string::npos);
  // A folder without a manifest yields an empty optional, whereas a damaged manifest throws.
  EXPECT_FALSE(ReadManifest(dir_ / "elsewhere"));
}

// A manifest is outside input: a name that leads out of the backup's folder, or a damaged file,
// is refused with the manifest's path.
TEST_F(ManifestTest, ADamagedOrHostileManifestIsRefused) {
  const std::string digest(64, 'a');
  // The first text has a well-formed digest of 64 hex digits, so only its name can cause the
  // refusal. The others have a bad digest, missing fields, JSON that is cut off, and an array
  // where an object belongs.
  for (const std::string& text : {std::string("{\"files\": [{\"name\": \"../etc/passwd\", \"size\": 1, \"sha256\": \"") +
                                      digest + "\"}]}",
                                  std::string("{\"files\": [{\"name\": \"x.csv\", \"size\": 1, \"sha256\": \"zz\"}]}"),
                                  std::string("{\"files\": [{\"name\": \"x.csv\"}]}"), std::string("{\"files\": ["),
                                  std::string("[]")}) {
    WriteFile("backup.json", text);
    try {
      ReadManifest(dir_);
      // Reached only when nothing was thrown; it records the failure and lets the remaining texts
      // run.
      ADD_FAILURE() << text;
    } catch (const CFailure& failure) {
      EXPECT_NE(std::string(failure.what()).find("backup.json"), std::string::npos) << failure.what();
    }
  }
}

}  // namespace
}  // namespace tslctl
