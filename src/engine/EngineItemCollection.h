// CEngineItemCollection: the catalogue, a fixed tree of the 49 engine items with the client's
// selection, the phone's support and the memory's content of each. Query results go to the
// listener in pre-order.
#pragma once

#include "engine/EngineItemListener.h"
#include "engine/ItemTree.h"
#include "platform/cstring.h"

class CEngineItemCollection {
 public:
  explicit CEngineItemCollection(IEngineItemListener* listener);

  // Appends a node under parentId; nothing happens when the parent is missing or the id exists.
  void AddItem(int id, int parentId);
  bool IsValidItem(int id) const;
  bool IsSelected(int id) const;   // false for an unknown id
  bool IsSupported(int id) const;  // false for an unknown id
  int GetMemoryCount(int id) const;  // 0 for an unknown id
  // Marking in memory counts one more record; clearing forgets the count. False for an unknown id.
  bool SetInMemory(int id, bool flag);
  bool SetInMemorySubtree(int id, bool flag);
  // Sets the selection of the item's subtree; selecting also selects every ancestor.
  bool Select(int id, bool checked);
  // Report every node of the item's subtree that is in memory (supported); false for an unknown id.
  bool QueryMemory(int id);
  bool QuerySupport(int id);
  // Every node supported, nothing in memory or selected.
  bool ResetAll();
  // Narrows the support down to what the model's registry key names; false when any read
  // failed (those items are then unsupported).
  bool LoadSupport(const CString& productCode);

 private:
  void BuildCatalogue();
  CEngineItem* Item(int id) const;

  IEngineItemListener* listener;
  CItemTree tree;
};
