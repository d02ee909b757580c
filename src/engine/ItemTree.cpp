/*
 * Nodes are owned by their parent's child list, and the index holds plain pointers to them. Each
 * node has its own allocation, so these pointers survive when a child list grows.
 */
#include "engine/ItemTree.h"

#include <algorithm>

CItemTree::CItemTree()
    : root_(std::make_unique<Node>(Node{0, nullptr, 0, {}, std::make_unique<CEngineItem>(0)})) {
  index_.emplace(0, root_.get());
}

CItemTree::Node* CItemTree::Add(int id, int parentId, std::size_t position, std::unique_ptr<CEngineItem> item) {
  Node* parent = Find(parentId);
  if (parent == nullptr || index_.contains(id)) return nullptr;
  auto& siblings = parent->children;
  position = std::min(position, siblings.size());
  auto inserted = siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position),
                                  std::make_unique<Node>(Node{id, parent, 0, {}, std::move(item)}));
  // Later siblings move up: inserting at 1 among three children renumbers positions 1 to 3.
  for (auto it = inserted; it != siblings.end(); ++it) (*it)->position = static_cast<int>(it - siblings.begin());
  Node* node = inserted->get();
  index_.emplace(id, node);
  return node;
}

CItemTree::Node* CItemTree::Find(int id) const {
  const auto it = index_.find(id);
  return it == index_.end() ? nullptr : it->second;
}
