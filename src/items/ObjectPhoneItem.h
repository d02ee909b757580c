// An item that owns children: the base of every data class. Its property map says which children
// it may hold; the phone operations and the file operations walk the children in index order.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "items/PhoneItem.h"

class CTaskContext;

class CObjectPhoneItem : public CPhoneItem {
 public:
  static const CRuntimeClass runtimeClass;
  static const PropertyMap propertyMap;
  const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

  CObjectPhoneItem() = default;
  CObjectPhoneItem(const CObjectPhoneItem&) = delete;
  CObjectPhoneItem& operator=(const CObjectPhoneItem&) = delete;
  ~CObjectPhoneItem() override;
  void Dump(std::ostream& dc) const override;

  // Binds the item to its row and creates its fixed children.
  void Init(const PropertyDescriptor& row) override;
  virtual const PropertyMap* GetPropertyMap() const { return &propertyMap; }
  virtual void CountEraseWork(CTaskContext& ctx);
  virtual void CountReadWork(CTaskContext& ctx);
  virtual void CountWriteWork(CTaskContext& ctx);
  virtual void ReadFromPhone(CTaskContext& ctx);
  virtual void WriteToPhone(CTaskContext& ctx);
  virtual void EraseFromPhone(CTaskContext& ctx);
  virtual void DumpChildren(std::ostream& dc) const;
  virtual void CreateMandatoryChildren();
  // A new child for an optional or list row that is not full yet; null otherwise.
  virtual CPhoneItem* AddChild(int pit);
  virtual bool IsMultiple(int pit) const;
  virtual bool IsSingle(int pit) const;
  // Destroys every child of an optional or list row; fixed children stay as they are.
  virtual void RemoveOptionalChildren();

  void LoadFromCsv(CCsvFile& file) override;
  void SaveToCsv(CCsvFile& file) override;

  // The first child with this pit, or null.
  CPhoneItem* FindChild(int pit) const;
  // True when the own rows hold at least one value row (such an item has a line in a backup file).
  bool HasValueRows() const;
  std::size_t GetChildCount() const noexcept { return children.size(); }
  CPhoneItem* GetChild(std::size_t index) const { return children.at(index).get(); }
  // Takes the child at index out of the list (later children move down) and destroys it.
  void RemoveChild(std::size_t index);

 protected:
  // Chosen for a task: the item's pit is supported and selected.
  bool IsChosen(CTaskContext& ctx) const;
  void CountUnitIfChosen(CTaskContext& ctx);
  void CountUnitIfChosenAndFilled(CTaskContext& ctx);
  void CountEraseThenChildren(CTaskContext& ctx);
  // The group form: announce the group when it is chosen, then the default recursion.
  void ReadGroupFromPhone(CTaskContext& ctx);
  void WriteGroupToPhone(CTaskContext& ctx);
  void EraseGroupFromPhone(CTaskContext& ctx);

 private:
  template <class Operation>
  void ForEachObjectChild(Operation operation);
  void Append(std::unique_ptr<CPhoneItem> child, const PropertyDescriptor& row);
  // Index of an own row whose children are counted (an optional or bounded list row), or -1.
  int BoundedRowIndex(const PropertyDescriptor& row) const;
  bool HasRoomFor(const PropertyDescriptor& row) const;

  std::vector<std::unique_ptr<CPhoneItem>> children;
  // Children held per bounded row, by row index, so that AddChild needs no scan of the children.
  // Allocated when the first child of such a row is added; unlimited rows need no count.
  std::vector<int> rowCounts;
};
