// The persistence side of a phone item: how it loads itself from and saves itself to a backup file.
#pragma once

class CCsvFile;

class ICsvItem {
 public:
  virtual ~ICsvItem() = default;
  virtual void LoadFromCsv(CCsvFile& file) = 0;
  virtual void SaveToCsv(CCsvFile& file) = 0;
};
