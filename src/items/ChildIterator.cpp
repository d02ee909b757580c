#include "items/ChildIterator.h"

CChildIterator::CChildIterator(const CObjectPhoneItem& parent) : parent(parent) { FetchNext(); }

CChildIterator::CChildIterator(const CObjectPhoneItem& parent, const CRuntimeClass* cls) : parent(parent), cls(cls) {
  FetchNext();
}

CChildIterator::CChildIterator(const CObjectPhoneItem& parent, int pit) : parent(parent), pit(pit), byPit(true) {
  FetchNext();
}

CPhoneItem* CChildIterator::Next() {
  // A walk that found its end looks again, for children appended since.
  if (!next) FetchNext();
  CPhoneItem* current = next;
  if (current) FetchNext();
  return current;
}

bool CChildIterator::Matches(const CPhoneItem& child) const {
  if (byPit) return child.GetPit() == pit;
  return !cls || child.IsKindOf(cls);
}

void CChildIterator::FetchNext() {
  next = nullptr;
  while (position < parent.GetChildCount()) {
    CPhoneItem* child = parent.GetChild(position++);
    if (Matches(*child)) {
      next = child;
      return;
    }
  }
}
