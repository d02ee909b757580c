// CQclServiceCache: the QCL service objects of one thread, one slot per service. A slot stays
// empty until its first use, when the service is created (by ProgID or class identifier, with
// every class context allowed, asked for IUnknown, put into its running state) and asked for
// the slot's interface; it is then kept until the cache goes. QCL objects belong to the thread
// that created them, so a cache is used only on the thread that made it.
#pragma once

#include <array>

#include "platform/comerror.h"
#include "platform/unknown.h"
#include "qcl/QclServices.h"

class CQclServiceCache {
 public:
  CQclServiceCache() = default;
  CQclServiceCache(const CQclServiceCache&) = delete;
  CQclServiceCache& operator=(const CQclServiceCache&) = delete;

  // The slot's interface pointer (owned by the cache), created on first use; a failure at
  // any step throws _com_error with its HRESULT and leaves the slot empty.
  IUnknown* Service(QclSlot slot);

  // The service whose slot interface is T: cache.Get<IQclPhonebookService>().
  template <tsl::com::Interface T>
  tsl::com::ComPtr<T> Get() {
    return tsl::com::ComPtr<T>(static_cast<T*>(Service(SlotOf<T>())));
  }

  template <tsl::com::Interface T>
  static consteval QclSlot SlotOf() {
    for (const QclServiceInfo& info : kQclServices) {
      if (info.iid == tsl::com::InterfaceId<T>) return info.slot;
    }
    throw "no QCL service slot has this interface";
  }

 private:
  std::array<tsl::com::ComPtr<IUnknown>, kQclServiceCount> slots_;
};
