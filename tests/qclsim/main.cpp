/*
 * Plays a child role when the arguments ask for one, before any test setup, and otherwise prepares
 * the environment, runs the tests and removes the temporary directory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "Children.h"
#include "PrivateHome.h"
#include "SimFixture.h"

int main(int argc, char** argv) {
  if (argc == 3 && (std::strcmp(argv[1], qclsim_test::kChildReadClock) == 0 ||
                    std::strcmp(argv[1], qclsim_test::kChildReadPhonebook) == 0 ||
                    std::strcmp(argv[1], qclsim_test::kChildSaveLoop) == 0 ||
                    std::strcmp(argv[1], qclsim_test::kChildAttach) == 0)) {
    return qclsim_test::RunChild(argv[1], argv[2]);
  }
  ::testing::InitGoogleTest(&argc, argv);
  const tsltest::CPrivateHome home;
  qclsim_test::SetUpEnvironment();
  // A failed assertion in the setup counts here, so no test runs without a registered library.
  const int result = ::testing::Test::HasFatalFailure() ? 1 : RUN_ALL_TESTS();
  std::filesystem::remove_all(qclsim_test::TempDir());
  return result;
}
