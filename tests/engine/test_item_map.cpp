/*
 * Checks the table from PIT numbers to engine items that BuildItemMap fills anew before each test.
 * The tests hold it from four sides: its size, sample rows, numbers that must throw, and the set
 * of items it reaches. Adding or dropping a PIT therefore means changing the count too, and a new
 * item means extending the set.
 */
#include <gtest/gtest.h>

#include <set>

#include "taskapi/HRException.h"
#include "engine/ItemMap.h"
#include "tsleng/TSLEngineIds.h"

namespace {

class ItemMapTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildItemMap(map); }
  ItemMap map;
};

TEST_F(ItemMapTest, HoldsExactly311Entries) { EXPECT_EQ(map.size(), 311u); }

TEST_F(ItemMapTest, TellingRows) {
  // Neighbouring numbers can lead to different items, as 225 gives 150 but 226 gives 130.
  const std::pair<int, int> rows[] = {
      {0, 0},       {2, 0},       {101, 105},   {102, 140},   {200, 105},   {217, 140},  {225, 150},
      {226, 130},   {306, 145},   {401, 200},   {410, 240},   {1420, 240},  {444, 230},  {1437, 230},
      {1463, 255},  {1000, 500},  {1001, 510},  {1002, 520},  {1003, 540},  {1004, 530}, {1006, 550},
      {1007, 560},  {1403, 560},  {603, 390},   {690, 390},   {619, 370},   {618, 360},  {1333, 670},
      {1223, 780},  {1504, 490},  {802, 620},   {834, 610},   {912, 710},
  };
  for (const auto& [pit, item] : rows) EXPECT_EQ(ItemFromPit(map, pit), item) << "PIT " << pit;
}

TEST_F(ItemMapTest, UnmappedPitsThrowTheConversionFailure) {
  // Mostly gaps beside mapped numbers: 227 follows the mapped 226, and 1464 follows 1463.
  for (int pit : {-1, 3, 99, 227, 309, 710, 715, 853, 859, 902, 1005, 1024, 1068, 1097, 1464}) {
    try {
      ItemFromPit(map, pit);
      ADD_FAILURE() << "PIT " << pit << " is mapped";
    } catch (const CHRException& e) {
      EXPECT_EQ(e.Error(), TSL_E_NOT_ENGINE_ITEM) << "PIT " << pit;
    }
  }
}

TEST_F(ItemMapTest, EveryEntryNamesACatalogueItem) {
  const std::set<LONG> items = {0,   100, 105, 110, 120, 130, 140, 145, 150, 200, 220, 230, 240, 250, 255, 260, 270,
                                300, 310, 320, 330, 340, 350, 360, 370, 380, 390, 400, 420, 430, 440, 470, 480, 490,
                                500, 510, 520, 530, 540, 550, 560, 600, 610, 620, 640, 670, 700, 710, 780};
  std::set<LONG> used;
  // Many PITs share an item, so the set folds the 311 entries down to the distinct items.
  for (const auto& [pit, item] : map) used.insert(item);
  EXPECT_EQ(used, items);  // every item is reached by some PIT, and nothing else is
}

}  // namespace
