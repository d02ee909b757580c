// Walks the children of an object item in index order: all of them, those of one class (and its
// subclasses), or those of one pit. The next match is found before the current one is handed out,
// so the caller may append children while it walks.
#pragma once

#include <cstddef>

#include "items/ObjectPhoneItem.h"

class CChildIterator {
 public:
  explicit CChildIterator(const CObjectPhoneItem& parent);
  CChildIterator(const CObjectPhoneItem& parent, const CRuntimeClass* cls);
  CChildIterator(const CObjectPhoneItem& parent, int pit);

  // The next match, null after the last.
  CPhoneItem* Next();

 private:
  bool Matches(const CPhoneItem& child) const {
    if (byPit) return child.GetPit() == pit;
    return !cls || child.IsKindOf(cls);
  }
  void FetchNext();

  const CObjectPhoneItem& parent;
  const CRuntimeClass* cls = nullptr;
  int pit = -1;
  bool byPit = false;
  std::size_t position = 0;  // where the search for the match after `next` starts
  CPhoneItem* next = nullptr;
};
