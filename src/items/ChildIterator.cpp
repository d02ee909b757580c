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

void CChildIterator::FetchNext() {
  next = nullptr;
  // Each call looks at the list as it is now: children appended since the last call are seen.
  const std::size_t count = parent.GetChildCount();
  while (position < count) {
    CPhoneItem* child = parent.GetChild(position++);
    if (Matches(*child)) {
      next = child;
      return;
    }
  }
}
