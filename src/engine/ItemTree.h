// CItemTree: the ordered tree of catalogue nodes with an index from id to node. The root has
// id 0 and exists from construction.
#pragma once

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/EngineItem.h"

class CItemTree {
 public:
  struct Node {
    int id;
    Node* parent;
    int position;  // among the parent's children
    std::vector<std::unique_ptr<Node>> children;
    std::unique_ptr<CEngineItem> item;
  };

  CItemTree();
  CItemTree(const CItemTree&) = delete;
  CItemTree& operator=(const CItemTree&) = delete;

  // A new node under parentId at position (past the end appends); null when the parent is
  // unknown or the id is already in the tree.
  Node* Add(int id, int parentId, std::size_t position, std::unique_ptr<CEngineItem> item);
  Node* Find(int id) const;
  Node& Root() noexcept { return *root_; }

  // Visits the subtree of `from` in pre-order: the node, then each child's subtree in child order.
  template <class Visit>
  static void Walk(Node& from, Visit&& visit) {
    std::vector<std::pair<Node*, std::size_t>> stack{{&from, 0}};
    visit(from);
    while (!stack.empty()) {
      auto& [node, next] = stack.back();
      if (next == node->children.size()) {
        stack.pop_back();
        continue;
      }
      Node& child = *node->children[next++];
      visit(child);
      stack.emplace_back(&child, 0);
    }
  }

 private:
  std::unique_ptr<Node> root_;
  std::unordered_map<int, Node*> index_;
};
