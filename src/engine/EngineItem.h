// CEngineItem: the flags of one catalogue node.
#pragma once

class CEngineItem {
 public:
  explicit CEngineItem(int id) noexcept : id(id) {}

  // Back to the state of a fresh engine: supported, not in memory, not selected.
  void Reset() noexcept;
  // Marking counts the records of the item; clearing forgets them.
  void SetInMemory(bool flag) noexcept;

  int id;
  bool supported = true;
  bool inMemory = false;
  bool selected = false;
  int memoryCount = 0;
};
