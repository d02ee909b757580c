#include <gtest/gtest.h>

#include "tslctl/ProgressDisplay.h"

namespace tslctl {
namespace {

TEST(Progress, PlainLinesOnlyForANewPercentOrANewItem) {
  CProgressDisplay display(false);
  EXPECT_EQ(display.Update(200, 0, -1), "progress 0%\n");
  EXPECT_EQ(display.Update(200, 0, 100), "progress 0% phonebook\n");
  EXPECT_EQ(display.Update(200, 1, 100), "");  // still 0 %
  EXPECT_EQ(display.Update(200, 2, 100), "progress 1% phonebook\n");
  EXPECT_EQ(display.Update(200, 100, 105), "progress 50% contacts\n");
  EXPECT_EQ(display.Update(200, 100, 110), "progress 50% contacts-name-number\n");
  EXPECT_EQ(display.Update(200, 100, 105), "");  // named before, same percent
  EXPECT_EQ(display.Update(200, 200, -1), "progress 100% contacts\n");  // a task-level report keeps the item
  EXPECT_EQ(display.Interrupt(), "");
  EXPECT_EQ(display.Finish(), "");
}

TEST(Progress, EmptyAndOddCountsStayInRange) {
  CProgressDisplay display(false);
  EXPECT_EQ(display.Update(0, 0, -1), "progress 100%\n");
  EXPECT_EQ(display.Update(10, 20, -1), "");  // clamped to 100 %
  EXPECT_EQ(display.Update(10, -3, -1), "progress 0%\n");
}

TEST(Progress, TerminalBarIsRedrawnInPlace) {
  CProgressDisplay display(true, 10);
  EXPECT_EQ(display.Update(4, 1, 105), "\r[##........]  25%  contacts\x1b[K");
  EXPECT_EQ(display.Update(4, 1, 105), "");
  // A message clears the bar; the next update draws it again even without a change.
  EXPECT_EQ(display.Interrupt(), "\r\x1b[K");
  EXPECT_EQ(display.Update(4, 1, 105), "\r[##........]  25%  contacts\x1b[K");
  EXPECT_EQ(display.Update(4, 4, -1), "\r[##########] 100%  contacts\x1b[K");
  EXPECT_EQ(display.Finish(), "\n");
  EXPECT_EQ(display.Finish(), "");
}

}  // namespace
}  // namespace tslctl
