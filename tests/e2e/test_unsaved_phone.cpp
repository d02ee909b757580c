// A change the phone cannot keep is a failure: an erase whose phone image cannot be saved ends
// with exit 1 and the reason, and the image keeps what it held. The save fails by the image's
// own fault on it, which fails for every user (a folder without write permission does not stop
// root).
#include "Tslctl.h"

namespace e2e {
namespace {

TEST_F(TslctlTest, AnEraseThePhoneCannotSaveExitsOneWithTheReason) {
  if (EngineMissing()) GTEST_SKIP() << "the engine module is not built";
  nlohmann::json image = ReadJson(phone_);
  const nlohmann::json welcome = image["settings"]["welcomeText"];
  ASSERT_FALSE(welcome.get<std::string>().empty());
  image["faults"] = {{{"operation", "PhoneImage.Save"}, {"hresult", "0x80070005"}, {"times", "always"}}};
  WriteJson(phone_, image);

  const Result erase = Run({"erase", "--items", "welcome-text", "--yes", "--no-snapshot"});
  EXPECT_EQ(erase.status, 1) << erase.out << erase.err;
  EXPECT_NE(erase.err.find("phone image " + phone_.string() + ": cannot save: Access is denied."), std::string::npos)
      << erase.err;
  EXPECT_EQ(erase.out.find("0 error(s)"), std::string::npos) << erase.out;
  EXPECT_EQ(ReadJson(phone_)["settings"]["welcomeText"], welcome);
}

}  // namespace
}  // namespace e2e
