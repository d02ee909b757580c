/*
 * Checks the engine's catalogue of items, a tree with fixed ids, through its public calls and the
 * listener it reports to. Queries walk a subtree in pre-order and hand the listener the queried
 * id, the found id and its parent, which the tests compare with a full table of the tree.
 * Selection spreads up to the ancestors and down to the subtree, whereas memory marks count
 * records for one node and aren't inherited. The last test works on the bare tree and its rules
 * for adding nodes.
 */
#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <vector>

#include "engine/EngineItemCollection.h"

namespace {

using Found = std::tuple<int, int, int>;  // query, found, parent

// Keeps the two kinds of answers in separate lists, so a test can also show that a query raised
// none of the other kind.
class Listener final : public IEngineItemListener {
 public:
  void OnMemoryItemFound(int q, int f, int p) override { memory.emplace_back(q, f, p); }
  void OnSupportedItemFound(int q, int f, int p) override { supported.emplace_back(q, f, p); }
  std::vector<Found> memory;
  std::vector<Found> supported;
};

// The whole catalogue in pre-order with each node's parent.
constexpr std::array<std::pair<int, int>, 49> kPreOrder = {{
    {0, -1},    {100, 0},   {105, 100}, {110, 105}, {120, 105}, {130, 105}, {140, 100},
    {145, 100}, {150, 100}, {200, 0},   {220, 200}, {230, 200}, {240, 200}, {250, 200},
    {260, 200}, {255, 200}, {270, 200}, {300, 0},   {310, 300}, {320, 300}, {330, 300},
    {340, 300}, {350, 300}, {370, 300}, {360, 300}, {380, 300}, {390, 300}, {400, 0},
    {420, 400}, {430, 400}, {440, 400}, {470, 400}, {480, 400}, {490, 400}, {500, 0},
    {510, 500}, {520, 500}, {530, 500}, {540, 500}, {550, 500}, {560, 500}, {600, 0},
    {610, 600}, {620, 600}, {640, 600}, {670, 600}, {700, 0},   {710, 700}, {780, 700},
}};

class CatalogueTest : public ::testing::Test {
 protected:
  // Declared before the catalogue, which is given its address: members are constructed in this
  // order and destroyed in the reverse one.
  Listener listener;
  CEngineItemCollection catalogue{&listener};
};

TEST_F(CatalogueTest, SupportQueryOfTheRootWalksEveryItemInInsertionOrder) {
  ASSERT_TRUE(catalogue.QuerySupport(0));
  std::vector<Found> expected;
  // Each entry carries the queried id 0 first; the root itself comes with parent -1. Nothing has
  // been loaded, so a fresh catalogue counts every item as supported.
  for (const auto& [id, parent] : kPreOrder) expected.emplace_back(0, id, parent);
  EXPECT_EQ(listener.supported, expected);
  EXPECT_TRUE(listener.memory.empty());
}

TEST_F(CatalogueTest, SubtreeQueryReportsOnlyThatSubtree) {
  catalogue.QuerySupport(300);
  // The parent is the one in the whole tree: 300 is reported under 0 although the walk started at
  // 300. 370 comes before 360 because the order is that of insertion and not of the numbers.
  const std::vector<Found> expected = {{300, 300, 0},   {300, 310, 300}, {300, 320, 300}, {300, 330, 300},
                                       {300, 340, 300}, {300, 350, 300}, {300, 370, 300}, {300, 360, 300},
                                       {300, 380, 300}, {300, 390, 300}};
  EXPECT_EQ(listener.supported, expected);
}

TEST_F(CatalogueTest, UnknownItemsAreInvalidAndAnswerNothing) {
  // The ids lie below, between and above the existing ones. -1 is reported as the root's parent
  // but isn't an item itself.
  for (int id : {-1, 1, 101, 141, 781, 902}) {
    EXPECT_FALSE(catalogue.IsValidItem(id)) << id;
    EXPECT_FALSE(catalogue.Select(id, true)) << id;
    EXPECT_FALSE(catalogue.QuerySupport(id)) << id;
    EXPECT_FALSE(catalogue.QueryMemory(id)) << id;
    EXPECT_FALSE(catalogue.SetInMemory(id, true)) << id;
    EXPECT_FALSE(catalogue.IsSupported(id)) << id;
    EXPECT_EQ(catalogue.GetMemoryCount(id), 0) << id;
  }
  EXPECT_TRUE(listener.supported.empty());
  for (const auto& [id, parent] : kPreOrder) EXPECT_TRUE(catalogue.IsValidItem(id)) << id;
}

TEST_F(CatalogueTest, SelectingALeafSelectsItsAncestorsAndClearingAParentKeepsThem) {
  // Selecting 110 marks the path 105, 100, 0 as well. The siblings 120 and 130 stay clear, as do
  // the other branches.
  catalogue.Select(110, true);
  for (int id : {0, 100, 105, 110}) EXPECT_TRUE(catalogue.IsSelected(id)) << id;
  for (int id : {120, 130, 140, 200}) EXPECT_FALSE(catalogue.IsSelected(id)) << id;

  catalogue.Select(140, true);
  // Clearing goes down the whole subtree and reaches both 105 with its children and 140, which was
  // selected on its own. It doesn't go up, so the root stays selected.
  catalogue.Select(100, false);
  EXPECT_TRUE(catalogue.IsSelected(0));
  for (int id : {100, 105, 110, 120, 130, 140, 145, 150}) EXPECT_FALSE(catalogue.IsSelected(id)) << id;
}

TEST_F(CatalogueTest, SelectingTheRootSelectsAllAndClearingALeafLeavesItsParent) {
  catalogue.Select(0, true);
  for (const auto& [id, parent] : kPreOrder) EXPECT_TRUE(catalogue.IsSelected(id)) << id;
  // Clearing a leaf changes that leaf alone, so a selected parent doesn't mean that all its
  // children are selected.
  catalogue.Select(145, false);
  EXPECT_FALSE(catalogue.IsSelected(145));
  EXPECT_TRUE(catalogue.IsSelected(100));
  EXPECT_TRUE(catalogue.IsSelected(140));  // 145 sits under the phonebook, not under caller groups
}

TEST_F(CatalogueTest, MemoryQueryReportsMarkedNodesInPreOrderWithoutInheritance) {
  // The return value says that the id is valid, not that something was found.
  ASSERT_TRUE(catalogue.QueryMemory(0));
  EXPECT_TRUE(listener.memory.empty());

  // Marked out of order to show that the answers follow the tree. 260 was inserted before 255 and
  // is therefore reported first.
  for (int id : {110, 105, 100, 0, 255, 260}) catalogue.SetInMemory(id, true);
  catalogue.QueryMemory(0);
  const std::vector<Found> expected = {{0, 0, -1}, {0, 100, 0}, {0, 105, 100}, {0, 110, 105}, {0, 260, 200},
                                       {0, 255, 200}};
  EXPECT_EQ(listener.memory, expected);  // 200 itself is not in memory and is not reported
}

TEST_F(CatalogueTest, MarkingCountsRecordsAndClearingASubtreeForgetsThem) {
  // Each mark adds one record, so three calls give a count of 3. A query would still report the
  // node once.
  for (int i = 0; i < 3; ++i) catalogue.SetInMemory(150, true);
  catalogue.SetInMemory(105, true);
  catalogue.SetInMemory(200, true);
  EXPECT_EQ(catalogue.GetMemoryCount(150), 3);

  // The subtree of 100 contains 150 and 105, whose counts drop to 0 at once. 200 is a sibling of
  // 100 and keeps its record.
  ASSERT_TRUE(catalogue.SetInMemorySubtree(100, false));
  EXPECT_EQ(catalogue.GetMemoryCount(150), 0);
  EXPECT_EQ(catalogue.GetMemoryCount(105), 0);
  EXPECT_EQ(catalogue.GetMemoryCount(200), 1);
  catalogue.QueryMemory(0);
  EXPECT_EQ(listener.memory, (std::vector<Found>{{0, 200, 0}}));
}

TEST_F(CatalogueTest, ResetAllRestoresEveryFlag) {
  catalogue.Select(0, true);
  catalogue.SetInMemorySubtree(0, true);
  ASSERT_TRUE(catalogue.ResetAll());
  for (const auto& [id, parent] : kPreOrder) {
    // After a reset the default of support is true, while selection and memory start out empty.
    EXPECT_TRUE(catalogue.IsSupported(id));
    EXPECT_FALSE(catalogue.IsSelected(id));
    EXPECT_EQ(catalogue.GetMemoryCount(id), 0);
  }
  catalogue.QueryMemory(0);
  EXPECT_TRUE(listener.memory.empty());
}

TEST(ItemTreeTest, AddRefusesDuplicatesAndOrphansAndInsertsAtAPosition) {
  CItemTree tree;
  // The arguments are id, parent, position and item. A position past the end, such as 99, appends
  // the node.
  ASSERT_NE(tree.Add(1, 0, 99, std::make_unique<CEngineItem>(1)), nullptr);
  ASSERT_NE(tree.Add(3, 0, 99, std::make_unique<CEngineItem>(3)), nullptr);
  // Position 1 lies between the two existing children, so 3 moves from position 1 to 2.
  CItemTree::Node* two = tree.Add(2, 0, 1, std::make_unique<CEngineItem>(2));
  ASSERT_NE(two, nullptr);
  // An id must be unique in the whole tree: 2 is refused although the parent differs. The next
  // call is refused because there is no node 4 to hang 5 under.
  EXPECT_EQ(tree.Add(2, 1, 0, std::make_unique<CEngineItem>(2)), nullptr);
  EXPECT_EQ(tree.Add(5, 4, 0, std::make_unique<CEngineItem>(5)), nullptr);
  EXPECT_EQ(tree.Find(5), nullptr);

  std::vector<std::pair<int, int>> visited;  // id, position
  CItemTree::Walk(tree.Root(), [&](CItemTree::Node& n) { visited.emplace_back(n.id, n.position); });
  // The walk includes the root, and the positions are numbered anew after the insertion: 1 at 0, 2
  // at 1, 3 at 2.
  EXPECT_EQ(visited, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 2}}));
  EXPECT_EQ(two->parent, &tree.Root());
}

}  // namespace
