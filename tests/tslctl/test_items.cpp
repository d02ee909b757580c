/*
 * Checks the item catalogue and the lookups built on it. The first test proves that the catalogue
 * is a well-formed tree with unique ids and names. The others look up fixed ids in it: names to
 * ids and back, comma-separated lists, subtree membership and the backup file of a top-level item.
 * Ids and names written out here must therefore change together with the catalogue.
 */
#include <gtest/gtest.h>

#include <set>

#include "tslctl/Items.h"

namespace tslctl {
namespace {

TEST(Items, CatalogueHoldsEveryItemOnceParentsFirst) {
  std::set<LONG> seen;
  std::set<std::string> names;
  for (const CatalogueItem& item : Catalogue()) {
    // A parent has to be seen before its children, so a single forward pass can resolve every
    // parent; -1 marks an item without one.
    EXPECT_TRUE(item.parent == -1 || seen.count(item.parent)) << item.id;
    EXPECT_TRUE(seen.insert(item.id).second) << item.id;
    EXPECT_TRUE(names.insert(item.name).second) << item.name;
  }
  EXPECT_EQ(seen.size(), 49u);
  EXPECT_EQ(FindItem(145)->parent, 100);  // the engine hangs caller group icons under the phonebook
  EXPECT_EQ(FindItem(110)->depth, 3);
}

TEST(Items, NamesComeFromTheEnumeration) {
  const std::pair<LONG, const char*> cases[] = {
      {0, "phone"},        {100, "phonebook"},       {105, "contacts"},       {150, "contacts-sim"},
      {200, "calendar"},   {400, "ease-of-use"},     {670, "gprs-setting-groups"}, {780, "fm-radio-settings"},
  };
  for (const auto& [id, name] : cases) {
    EXPECT_EQ(ItemName(id), name);
    EXPECT_EQ(ParseItem(name), id);
  }
  // 999 is in no catalogue entry, so its name falls back to the digits, which ParseItem reads back
  // to the same number.
  EXPECT_EQ(ItemName(999), "999");
  EXPECT_EQ(ItemLabel(105), "contacts (105)");
}

TEST(Items, ParseItemTakesNumbersNamesAndAnyCase) {
  EXPECT_EQ(ParseItem("105"), 105);
  EXPECT_EQ(ParseItem("999"), 999);  // scripts pass numbers that are no item on purpose
  EXPECT_EQ(ParseItem("-1"), -1);
  EXPECT_EQ(ParseItem("Contacts-SIM"), 150);
  EXPECT_EQ(ParseItem("10x"), std::nullopt);
  EXPECT_EQ(ParseItem("nothing"), std::nullopt);
  EXPECT_EQ(ParseItem(""), std::nullopt);
}

TEST(Items, ParseItemListByNumberAndName) {
  std::vector<LONG> items;
  std::string error;
  ASSERT_TRUE(ParseItemList("phonebook, 200,contacts-sim,105,phonebook", items, error)) << error;
  EXPECT_EQ(items, (std::vector<LONG>{100, 200, 150, 105}));  // a repeated item counts once

  // A list is stricter than ParseItem: 999 alone is refused here, and so is an empty entry before
  // or after a comma.
  for (const char* bad : {"", "phonebook,", "999", "phonebook,bogus", ",100"}) {
    EXPECT_FALSE(ParseItemList(bad, items, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  ASSERT_FALSE(ParseItemList("100,bogus", items, error));
  EXPECT_NE(error.find("bogus"), std::string::npos);
}

TEST(Items, SubtreesFollowTheCatalogue) {
  EXPECT_TRUE(IsInSubtree(110, 100));
  EXPECT_TRUE(IsInSubtree(145, 100));
  // Membership follows parent links, not the numbering: 145 hangs directly under 100, so 140 is
  // not above it.
  EXPECT_FALSE(IsInSubtree(145, 140));
  EXPECT_TRUE(IsInSubtree(100, 100));
  EXPECT_TRUE(IsInSubtree(780, 0));
  EXPECT_FALSE(IsInSubtree(100, 105));
  EXPECT_FALSE(IsInSubtree(999, 0));
}

TEST(Items, EveryTopLevelItemHasItsBackupFile) {
  std::vector<LONG> tops;
  for (const CatalogueItem& item : Catalogue()) {
    if (item.parent == 0) tops.push_back(item.id);
  }
  ASSERT_EQ(BackupFiles().size(), tops.size());
  // The two lists are compared by index, so backup files must stay in catalogue order.
  for (std::size_t i = 0; i < tops.size(); ++i) EXPECT_EQ(BackupFiles()[i].item, tops[i]);
  EXPECT_STREQ(BackupFiles()[3].fileName, "ease-of-use.csv");
  EXPECT_STREQ(BackupFiles()[5].fileName, "advanced.csv");
  EXPECT_STREQ(BackupFileName(100), "phonebook.csv");
  EXPECT_STREQ(BackupFileName(700), "fun.csv");
  // 105 lies below the phonebook, and only direct children of item 0 have a file of their own.
  EXPECT_EQ(BackupFileName(105), nullptr);
}

}  // namespace
}  // namespace tslctl
