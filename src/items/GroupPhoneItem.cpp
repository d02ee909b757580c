/*
 * Puts a progress report in front of the inherited read, write and erase; the inherited work runs
 * whether or not the group is chosen.
 */
#include "items/GroupPhoneItem.h"

#include "taskapi/TaskContext.h"

namespace {
// Holds the end mark alone: a group adds no rows to those of CObjectPhoneItem, which its map links
// to.
constexpr PropertyDescriptor kNoRows[] = {kEndOfMap};
}  // namespace

// A base only: no row creates a bare group.
const CRuntimeClass CGroupPhoneItem::runtimeClass{"CGroupPhoneItem", RUNTIME_CLASS(CObjectPhoneItem), nullptr,
                                                  &CGroupPhoneItem::propertyMap};
const PropertyMap CGroupPhoneItem::propertyMap{&CObjectPhoneItem::propertyMap, kNoRows};

void CGroupPhoneItem::ReadFromPhone(CTaskContext& ctx) {
  if (IsChosen(ctx)) ctx.ReportProgress(GetPit(), 0);
  CObjectPhoneItem::ReadFromPhone(ctx);
}

void CGroupPhoneItem::WriteToPhone(CTaskContext& ctx) {
  if (IsChosen(ctx)) ctx.ReportProgress(GetPit(), 0);
  CObjectPhoneItem::WriteToPhone(ctx);
}

void CGroupPhoneItem::EraseFromPhone(CTaskContext& ctx) {
  if (IsChosen(ctx)) ctx.ReportProgress(GetPit(), 0);
  CObjectPhoneItem::EraseFromPhone(ctx);
}
