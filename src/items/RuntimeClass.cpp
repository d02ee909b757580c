#include "items/RuntimeClass.h"

#include "items/PhoneItem.h"

const CRuntimeClass CObject::runtimeClass{"CObject", nullptr, nullptr};

std::unique_ptr<CPhoneItem> CRuntimeClass::CreateObject() const { return factory ? factory() : nullptr; }

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const noexcept {
  for (const CRuntimeClass* cls = this; cls; cls = cls->baseClass)
    if (cls == base) return true;
  return false;
}

void CObject::Dump(std::ostream& dc) const { dc << "a " << GetRuntimeClass()->className << " at " << this << '\n'; }
