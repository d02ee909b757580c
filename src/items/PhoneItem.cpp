/*
 * Binds an item to its property row once, keeping only a pointer, so the row must outlive the
 * item; a dump also copes with an unbound item.
 */
#include "items/PhoneItem.h"

const CRuntimeClass CPhoneItem::runtimeClass{"CPhoneItem", RUNTIME_CLASS(CObject), nullptr};

void CPhoneItem::Init(const PropertyDescriptor& row) {
  if (initialized) return;
  descriptor = &row;
  initialized = true;
}

void CPhoneItem::Dump(std::ostream& dc) const {
  dc << GetRuntimeClass()->className << " pit " << GetPit() << " (" << (descriptor ? descriptor->pitName : "unbound")
     << ") status " << status << " result " << lastResult << " adapter error " << adapterError << '\n';
}
