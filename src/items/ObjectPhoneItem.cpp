#include "items/ObjectPhoneItem.h"

#include <algorithm>

#include "taskapi/TaskContext.h"
#include "items/ChildIterator.h"
#include "items/CsvFile.h"
#include "items/PropertyPhoneItem.h"
#include "platform/exceptions.h"

namespace {
constexpr PropertyDescriptor kNoRows[] = {kEndOfMap};

// Whether an item with these rows may hold, at any depth, an item of this PIT: a row of it, or a
// row whose class may. A class whose rows are unknown may hold anything.
bool MayHold(const PropertyMap& map, int pit, std::vector<const PropertyMap*>& seen) {
  if (std::find(seen.begin(), seen.end(), &map) != seen.end()) return false;
  seen.push_back(&map);
  for (const PropertyMap* m = &map; m; m = m->baseMap) {
    for (const PropertyDescriptor* row = m->rows; row->pit != -1; ++row) {
      if (row->pit == pit) return true;
      if (row->vt != VT_ITEM) continue;
      const PropertyMap* rows = row->runtimeClass ? row->runtimeClass->propertyMap : nullptr;
      if (!rows || MayHold(*rows, pit, seen)) return true;
    }
  }
  return false;
}

}  // namespace

const CRuntimeClass CObjectPhoneItem::runtimeClass{"CObjectPhoneItem", RUNTIME_CLASS(CPhoneItem), nullptr,
                                                   &CObjectPhoneItem::propertyMap};
const PropertyMap CObjectPhoneItem::propertyMap{nullptr, kNoRows};

CObjectPhoneItem::~CObjectPhoneItem() {
  for (auto& child : children) child.reset();
}

void CObjectPhoneItem::Dump(std::ostream& dc) const {
  CPhoneItem::Dump(dc);
  dc << children.size() << " children\n";
}

void CObjectPhoneItem::Init(const PropertyDescriptor& row) {
  if (IsInitialized()) return;
  CPhoneItem::Init(row);
  CreateMandatoryChildren();
}

template <class Operation>
void CObjectPhoneItem::ForEachObjectChild(Operation operation) {
  CChildIterator it(*this, RUNTIME_CLASS(CObjectPhoneItem));
  while (CPhoneItem* child = it.Next()) operation(static_cast<CObjectPhoneItem&>(*child));
}

void CObjectPhoneItem::CountEraseWork(CTaskContext& ctx) {
  ForEachObjectChild([&](CObjectPhoneItem& child) { child.CountEraseWork(ctx); });
}

void CObjectPhoneItem::CountReadWork(CTaskContext& ctx) {
  ForEachObjectChild([&](CObjectPhoneItem& child) { child.CountReadWork(ctx); });
}

void CObjectPhoneItem::CountWriteWork(CTaskContext& ctx) {
  ForEachObjectChild([&](CObjectPhoneItem& child) { child.CountWriteWork(ctx); });
}

void CObjectPhoneItem::ReadFromPhone(CTaskContext& ctx) {
  ForEachObjectChild([&](CObjectPhoneItem& child) { child.ReadFromPhone(ctx); });
  SetStatus(ITEM_READ);
}

void CObjectPhoneItem::WriteToPhone(CTaskContext& ctx) {
  ForEachObjectChild([&](CObjectPhoneItem& child) { child.WriteToPhone(ctx); });
  SetStatus(ITEM_WRITTEN);
}

void CObjectPhoneItem::EraseFromPhone(CTaskContext& ctx) {
  ForEachObjectChild([&](CObjectPhoneItem& child) { child.EraseFromPhone(ctx); });
}

void CObjectPhoneItem::DumpChildren(std::ostream& dc) const {
  for (const auto& child : children) child->Dump(dc);
}

void CObjectPhoneItem::Append(std::unique_ptr<CPhoneItem> child, const PropertyDescriptor& row) {
  // Everything that may fail happens before the child joins, so a failure leaves the item as it was.
  child->Init(row);
  const int index = BoundedRowIndex(row);
  if (index >= 0 && !rowCounts) rowCounts = std::make_unique<int[]>(OwnRowCount());
  // Records hold a handful of values: one allocation is enough for most of them.
  if (children.capacity() == 0) children.reserve(4);
  children.push_back(std::move(child));
  if (index >= 0) ++rowCounts[static_cast<std::size_t>(index)];
}

std::size_t CObjectPhoneItem::OwnRowCount() const {
  std::size_t rows = 0;
  while (GetPropertyMap()->rows[rows].pit != -1) ++rows;
  return rows;
}

int CObjectPhoneItem::BoundedRowIndex(const PropertyDescriptor& row) const {
  if (row.IsFixed() || row.maxCount == kUnlimited) return -1;
  const PropertyDescriptor* rows = GetPropertyMap()->rows;
  return GetPropertyMap()->FindRow(row.pit) == &row ? static_cast<int>(&row - rows) : -1;
}

bool CObjectPhoneItem::HasRoomFor(const PropertyDescriptor& row) const {
  // A row cannot be full while it allows more children than the item holds in all.
  if (static_cast<std::size_t>(row.maxCount) > children.size()) return true;
  const int index = BoundedRowIndex(row);
  return index < 0 || !rowCounts || rowCounts[static_cast<std::size_t>(index)] < row.maxCount;
}

void CObjectPhoneItem::CreateMandatoryChildren() {
  if (!GetPropertyMap()->hasMandatoryRows) return;
  for (const PropertyDescriptor* row = GetPropertyMap()->rows; row->pit != -1; ++row) {
    if (row->minCount <= 0) continue;
    std::unique_ptr<CPhoneItem> child = row->runtimeClass ? row->runtimeClass->CreateObject() : nullptr;
    if (!child) AfxThrowMemoryException();
    Append(std::move(child), *row);
  }
}

CPhoneItem* CObjectPhoneItem::AddChild(int pit) {
  const PropertyDescriptor* row = GetPropertyMap()->FindRow(pit);
  return row ? AddChildOfRow(*row) : nullptr;
}

CPhoneItem* CObjectPhoneItem::AddChildOfRow(const PropertyDescriptor& row) {
  if (row.IsFixed() || !HasRoomFor(row)) return nullptr;
  std::unique_ptr<CPhoneItem> child = row.runtimeClass ? row.runtimeClass->CreateObject() : nullptr;
  if (!child) AfxThrowMemoryException();
  CPhoneItem* added = child.get();
  Append(std::move(child), row);
  return added;
}

bool CObjectPhoneItem::IsMultiple(int pit) const {
  const PropertyDescriptor* row = GetPropertyMap()->FindRow(pit);
  return row && !row->IsFixed();
}

bool CObjectPhoneItem::IsSingle(int pit) const {
  const PropertyDescriptor* row = GetPropertyMap()->FindRow(pit);
  return row && row->IsFixed();
}

void CObjectPhoneItem::RemoveOptionalChildren() {
  // One pass: fixed children move down over the removed ones, which go in index order.
  std::size_t kept = 0;
  for (std::size_t index = 0; index < children.size(); ++index) {
    const PropertyDescriptor* row = children[index]->GetDescriptor();
    if (row && row->IsFixed())
      children[kept++] = std::move(children[index]);
    else
      children[index].reset();
  }
  children.resize(kept);
  if (rowCounts) std::fill_n(rowCounts.get(), OwnRowCount(), 0);
}

void CObjectPhoneItem::RemoveChild(std::size_t index) {
  const PropertyDescriptor* row = children.at(index)->GetDescriptor();
  if (const int counted = row ? BoundedRowIndex(*row) : -1; counted >= 0)
    --rowCounts[static_cast<std::size_t>(counted)];
  children.erase(children.begin() + static_cast<std::ptrdiff_t>(index));
}

CPhoneItem* CObjectPhoneItem::FindChild(int pit) const {
  for (const auto& child : children)
    if (child->GetPit() == pit) return child.get();
  return nullptr;
}

bool CObjectPhoneItem::HasValueRows() const {
  for (const PropertyDescriptor* row = GetPropertyMap()->rows; row->pit != -1; ++row)
    if (row->vt != VT_ITEM) return true;
  return false;
}

void CObjectPhoneItem::LoadFromCsv(CCsvFile& file) {
  file.EnterObject(*this);
  for (std::size_t index = 0; index < children.size(); ++index) children[index]->LoadFromCsv(file);
  file.LeaveObject(*this);
  SetStatus(ITEM_READ);
}

void CObjectPhoneItem::SaveToCsv(CCsvFile& file) {
  // Every file's save starts at the tree's root. Outside the file's part, a subtree that cannot
  // hold the part has nothing to write (the contacts are not walked for each of the other files).
  if (!file.IsInsideRoot() && GetPit() != file.GetRootPit()) {
    std::vector<const PropertyMap*> seen;
    if (!MayHold(*GetPropertyMap(), file.GetRootPit(), seen)) return;
  }
  // The walk goes over the children directly: the values onto the item's line, then the objects
  // below it, each in index order. The count is taken afresh each time, as a child may add
  // children while it is saved.
  const bool line = file.BeginObjectLine(*this);
  for (std::size_t index = 0; index < children.size(); ++index)
    if (CPhoneItem& child = *children[index]; child.IsKindOf(RUNTIME_CLASS(CPropertyPhoneItem))) child.SaveToCsv(file);
  if (line) file.EndLine();
  for (std::size_t index = 0; index < children.size(); ++index)
    if (CPhoneItem& child = *children[index]; child.IsKindOf(RUNTIME_CLASS(CObjectPhoneItem))) child.SaveToCsv(file);
  file.LeaveObject(*this);
  SetStatus(ITEM_WRITTEN);
}

void CObjectPhoneItem::LoadRecord(CCsvFile& file) {
  file.ReadProperties(*this);
  SetStatus(ITEM_READ);
}

void CObjectPhoneItem::LoadSingleSetting(CCsvFile& file) {
  if (file.ReadObjectLine(GetPit())) {
    RemoveOptionalChildren();
    file.ReadProperties(*this);
    SetStatus(ITEM_READ);
  }
  file.LeaveObject(*this);
}

void CObjectPhoneItem::LoadCollection(CCsvFile& file, bool ownLine, std::span<const CsvRecordKind> kinds) {
  std::vector<CsvRecordKind> ofMap;
  if (kinds.empty()) {
    for (const PropertyDescriptor* row = GetPropertyMap()->rows; row->pit != -1; ++row)
      if (row->vt == VT_ITEM && !row->IsFixed()) ofMap.push_back({row->pit, row->maxCount == 1});
    kinds = ofMap;
  }
  if (BeginCollectionLoad(file, ownLine)) {
    LoadRecords(file, kinds);
    SetStatus(ITEM_READ);
  }
  file.LeaveObject(*this);
}

bool CObjectPhoneItem::BeginCollectionLoad(CCsvFile& file, bool ownLine) {
  file.EnterObject(*this);
  const bool hasLine = ownLine && file.ReadObjectLine(GetPit());
  if (!file.IsInsideRoot()) return false;
  // Fixed values survive the removal, so the own line may fill them afterwards.
  RemoveOptionalChildren();
  if (hasLine) file.ReadProperties(*this);
  return true;
}

void CObjectPhoneItem::LoadRecords(CCsvFile& file, std::span<const CsvRecordKind> kinds) {
  for (const CsvRecordKind& kind : kinds) {
    while (file.ReadObjectLine(kind.pit)) {
      if (CPhoneItem* record = AddChild(kind.pit)) record->LoadFromCsv(file);
      if (kind.once) break;
    }
  }
}

bool CObjectPhoneItem::IsChosen(CTaskContext& ctx) const { return ctx.IsChosen(GetPit()); }

void CObjectPhoneItem::CountUnitIfChosen(CTaskContext& ctx) {
  if (IsChosen(ctx)) ctx.AddToProgressTotal(1);
}

void CObjectPhoneItem::CountUnitIfChosenAndFilled(CTaskContext& ctx) {
  if (IsChosen(ctx) && !children.empty()) ctx.AddToProgressTotal(1);
}

void CObjectPhoneItem::CountEraseThenChildren(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  CountEraseWork(ctx);
  ctx.AddToProgressTotal(static_cast<int>(children.size()));
}
