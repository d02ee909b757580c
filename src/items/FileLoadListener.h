// IFileLoadListener: the backup file loader marks every record it loads through it.
#pragma once

class IFileLoadListener {
 public:
  virtual void MarkInMemory(int pit) = 0;
  virtual ~IFileLoadListener() = default;
};
