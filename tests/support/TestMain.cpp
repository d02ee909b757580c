// The main of every test program: the tests run in a home of their own.
#include <gtest/gtest.h>

#include "PrivateHome.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const tsltest::CPrivateHome home;
  return RUN_ALL_TESTS();
}
