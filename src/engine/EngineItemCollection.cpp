/*
 * Keeps the flags and record count of the engine items in a tree and reaches them by id. Calls for
 * one item go through Item(), while subtree calls find the node and let CItemTree::Walk visit it
 * and its descendants. The constructor builds the tree before resetting it, because a reset only
 * touches nodes that exist. Queries call the listener from inside the walk, so its calls are done
 * when the query returns.
 */
#include "engine/EngineItemCollection.h"

#include "taskapi/ModelConfig.h"
#include "tsleng/TSLEngineCatalogue.h"

CEngineItemCollection::CEngineItemCollection(IEngineItemListener* listener) : listener(listener) {
  BuildCatalogue();
  ResetAll();
}

void CEngineItemCollection::BuildCatalogue() {
  // The insertion order is the child order and so the order of the query events.
  for (const tsleng::CatalogueRow& row : tsleng::kCatalogue) {
    // A parent's row must come before its children's, since Add drops a row whose parent it can't
    // find.
    if (row.parent >= 0) AddItem(row.id, row.parent);  // the tree has its root from the start
  }
}

void CEngineItemCollection::AddItem(int id, int parentId) {
  tree.Add(id, parentId, SIZE_MAX, std::make_unique<CEngineItem>(id));
}

CEngineItem* CEngineItemCollection::Item(int id) const {
  const CItemTree::Node* node = tree.Find(id);
  return node ? node->item.get() : nullptr;
}

bool CEngineItemCollection::IsValidItem(int id) const { return tree.Find(id) != nullptr; }

bool CEngineItemCollection::IsSelected(int id) const {
  const CEngineItem* item = Item(id);
  return item && item->selected;
}

bool CEngineItemCollection::IsSupported(int id) const {
  const CEngineItem* item = Item(id);
  return item && item->supported;
}

int CEngineItemCollection::GetMemoryCount(int id) const {
  const CEngineItem* item = Item(id);
  return item ? item->memoryCount : 0;
}

bool CEngineItemCollection::SetInMemory(int id, bool flag) {
  CEngineItem* item = Item(id);
  if (item) item->SetInMemory(flag);
  return item != nullptr;
}

// Each node's count moves separately: marking adds one to every node of the subtree, and the
// ancestors stay untouched.
bool CEngineItemCollection::SetInMemorySubtree(int id, bool flag) {
  CItemTree::Node* node = tree.Find(id);
  if (node == nullptr) return false;
  CItemTree::Walk(*node, [flag](CItemTree::Node& n) { n.item->SetInMemory(flag); });
  return true;
}

bool CEngineItemCollection::Select(int id, bool checked) {
  CItemTree::Node* node = tree.Find(id);
  if (node == nullptr) return false;
  CItemTree::Walk(*node, [checked](CItemTree::Node& n) { n.item->selected = checked; });
  // Deselecting leaves the ancestors alone, so a parent can stay selected with no selected child.
  if (checked) {
    for (CItemTree::Node* up = node->parent; up != nullptr; up = up->parent) up->item->selected = true;
  }
  return true;
}

bool CEngineItemCollection::QueryMemory(int id) {
  CItemTree::Node* node = tree.Find(id);
  if (node == nullptr) return false;
  CItemTree::Walk(*node, [&](CItemTree::Node& n) {
    // The root has no parent and is reported with -1.
    if (n.item->inMemory) listener->OnMemoryItemFound(id, n.id, n.parent ? n.parent->id : -1);
  });
  return true;
}

bool CEngineItemCollection::QuerySupport(int id) {
  CItemTree::Node* node = tree.Find(id);
  if (node == nullptr) return false;
  CItemTree::Walk(*node, [&](CItemTree::Node& n) {
    if (n.item->supported) listener->OnSupportedItemFound(id, n.id, n.parent ? n.parent->id : -1);
  });
  return true;
}

bool CEngineItemCollection::ResetAll() {
  CItemTree::Walk(tree.Root(), [](CItemTree::Node& n) { n.item->Reset(); });
  return true;
}

bool CEngineItemCollection::LoadSupport(const CString& productCode) {
  const std::optional<CString> modelKey = ModelKeyPath(productCode);
  // Without a model key the flags keep their earlier values.
  if (!modelKey) return false;
  bool allRead = true;
  CItemTree::Walk(tree.Root(), [&](CItemTree::Node& n) {
    CString valueName;
    valueName.Format("%ld", static_cast<long>(n.id));
    const std::optional<DWORD> value = ReadModelValue(*modelKey, valueName);
    // A stored 0 and a failed read both clear the flag, but only the failed read makes the result
    // false.
    n.item->supported = value && *value != 0;
    allRead = allRead && value.has_value();
  });
  return allRead;
}
