/*
 * Creates items through their record's factory and dumps objects under their run-time class name.
 */
#include "items/RuntimeClass.h"

#include "items/PhoneItem.h"

// The null base ends IsDerivedFrom's walk up the chain.
const CRuntimeClass CObject::runtimeClass{"CObject", nullptr, nullptr};

std::unique_ptr<CPhoneItem> CRuntimeClass::CreateObject() const { return factory ? factory() : nullptr; }

void CObject::Dump(std::ostream& dc) const { dc << "a " << GetRuntimeClass()->className << " at " << this << '\n'; }
