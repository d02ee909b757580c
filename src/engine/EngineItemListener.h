// IEngineItemListener: where the catalogue reports the nodes a memory or support query finds.
#pragma once

class IEngineItemListener {
 public:
  virtual void OnMemoryItemFound(int queryItem, int foundItem, int parentItem) = 0;
  virtual void OnSupportedItemFound(int queryItem, int foundItem, int parentItem) = 0;
  virtual ~IEngineItemListener() = default;
};
