// An item that owns children: the base of every data class. Its property map says which children
// it may hold; the phone operations and the file operations walk the children in index order.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <utility>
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
  // AddChild for one of the item's own rows (as FindRow gives it), found once by the caller.
  CPhoneItem* AddChildOfRow(const PropertyDescriptor& row);
  // AddChild for a row whose class is T (or derives from it): the new child as a T, or null.
  // Asking a row of another class for a T is a fault of the caller and throws std::logic_error.
  template <class T>
  T* AddChildAs(int pit) {
    const PropertyDescriptor* row = GetPropertyMap()->FindRow(pit);
    if (row && !(row->runtimeClass && row->runtimeClass->IsDerivedFrom(RUNTIME_CLASS(T))))
      throw std::logic_error("the row of this PIT holds no child of the asked class");
    return static_cast<T*>(AddChild(pit));
  }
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
  // Exchanges two children: records put their fields into the order a phone wants them.
  void SwapChildren(std::size_t a, std::size_t b) { std::swap(children.at(a), children.at(b)); }

 protected:
  // One kind of record a collection looks for in a backup file; `once` takes only its first line.
  struct CsvRecordKind {
    int pit;
    bool once = false;
  };

  // The record form: the values of the line just found, then status read.
  void LoadRecord(CCsvFile& file);
  // A single setting: when the file has its line, that line's values replace the item's.
  void LoadSingleSetting(CCsvFile& file);
  // The collection form: inside the part the file holds, every record goes and one is added per
  // line, kind after kind, lines of one kind in file order. With ownLine the collection's own
  // line (if any) gives its values first. Without kinds they are the map's optional and list
  // object rows in table order, a row that holds one child at most taking only its first line.
  void LoadCollection(CCsvFile& file, bool ownLine = false, std::span<const CsvRecordKind> kinds = {});
  // The parts of LoadCollection, for collections that load more than records: the first answers
  // whether the file holds this part (its records are gone then); LeaveObject ends the load.
  bool BeginCollectionLoad(CCsvFile& file, bool ownLine);
  void LoadRecords(CCsvFile& file, std::span<const CsvRecordKind> kinds);

  // Chosen for a task: the item's pit is supported and selected.
  bool IsChosen(CTaskContext& ctx) const;
  void CountUnitIfChosen(CTaskContext& ctx);
  void CountUnitIfChosenAndFilled(CTaskContext& ctx);
  void CountEraseThenChildren(CTaskContext& ctx);

 private:
  template <class Operation>
  void ForEachObjectChild(Operation operation);
  void Append(std::unique_ptr<CPhoneItem> child, const PropertyDescriptor& row);
  // Index of an own row whose children are counted (an optional or bounded list row), or -1.
  int BoundedRowIndex(const PropertyDescriptor& row) const;
  bool HasRoomFor(const PropertyDescriptor& row) const;
  std::size_t OwnRowCount() const;

  std::vector<std::unique_ptr<CPhoneItem>, CItemPoolAllocator<std::unique_ptr<CPhoneItem>>> children;
  // Children held per bounded row, by row index, so that AddChild needs no scan of the children.
  // Allocated when the first child of such a row is added (one count per own row); unlimited rows
  // need no count.
  std::unique_ptr<int[]> rowCounts;
};
