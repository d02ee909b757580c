// IUnknown, interface identifiers, the ComPtr smart pointer and Object, a reusable
// implementation of reference counting and QueryInterface.
#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/guid.h"
#include "platform/hresult.h"
#include "platform/types.h"

// The first three virtual functions of every interface, in this order: the binary contract
// between modules.
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  // Objects end through Release, never through a delete on an interface pointer.
  ~IUnknown() = default;
};

// Gives an interface its identifier: declares IID_<Interface> and ties it to the type, so that
// tsl::com::InterfaceId<Interface> (and ComPtr::QueryInterface) find it. Use it at namespace
// scope right after the interface; the tie is found by argument-dependent lookup, so it works
// in any namespace, and it names the exact type, so an interface derived from another does not
// pass for its base when it lacks an identifier of its own. The identifier is a constant of each translation unit, never a shared
// ("unique") symbol: a library that exported such a symbol could not be unloaded again. The tie
// may go unused: an interface local to one source file may be used by its identifier alone.
#define TSL_INTERFACE_ID(Interface, text)                       \
  constexpr IID IID_##Interface = ::tsl::com::MakeGuid(text); \
  [[maybe_unused]] constexpr IID TslInterfaceIdOf(std::type_identity<Interface>) noexcept { return IID_##Interface; }

TSL_INTERFACE_ID(IUnknown, "{00000000-0000-0000-C000-000000000046}")

namespace tsl::com {

template <class T>
concept Interface = std::derived_from<T, IUnknown> && requires {
  { TslInterfaceIdOf(std::type_identity<T>{}) } -> std::same_as<IID>;
};

// Static for the same reason as the IID_ constants: no shared symbol.
template <Interface T>
static constexpr IID InterfaceId = TslInterfaceIdOf(std::type_identity<T>{});

// Owns one reference to an interface pointer.
template <class T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}
  ComPtr(T* p) noexcept : p_(p) {  // adds a reference; Attach takes one over instead
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) noexcept : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U>
    requires std::convertible_to<U*, T*>
  ComPtr(const ComPtr<U>& other) noexcept : ComPtr(other.Get()) {}
  template <class U>
    requires std::convertible_to<U*, T*>
  ComPtr(ComPtr<U>&& other) noexcept : p_(other.Detach()) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  void Reset() noexcept {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // Takes over a reference the caller owns.
  void Attach(T* p) noexcept {
    Reset();
    p_ = p;
  }
  // Hands the reference over to the caller.
  [[nodiscard]] T* Detach() noexcept { return std::exchange(p_, nullptr); }

  T* Get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  // For out parameters: releases what is held, then lets the callee store a new reference.
  T** operator&() noexcept {
    Reset();
    return &p_;
  }
  template <Interface U>
  HRESULT QueryInterface(U** out) const noexcept {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (p_ == nullptr) return E_POINTER;
    void* raw = nullptr;
    const HRESULT hr = p_->QueryInterface(InterfaceId<U>, &raw);
    if (SUCCEEDED(hr)) *out = static_cast<U*>(raw);
    return hr;
  }
  // Null when the object does not answer U.
  template <Interface U>
  ComPtr<U> As() const noexcept {
    ComPtr<U> result;
    QueryInterface(&result);
    return result;
  }

  template <class U>
  friend bool operator==(const ComPtr& a, const ComPtr<U>& b) noexcept {
    return a.Get() == b.Get();
  }
  friend bool operator==(const ComPtr& a, const T* b) noexcept { return a.p_ == b; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// Whether two interface pointers belong to one object: the identity of an object is the
// IUnknown pointer it answers.
inline bool IsSameObject(IUnknown* a, IUnknown* b) noexcept {
  if (a == nullptr || b == nullptr) return a == b;
  ComPtr<IUnknown> ua = ComPtr<IUnknown>(a).As<IUnknown>();
  ComPtr<IUnknown> ub = ComPtr<IUnknown>(b).As<IUnknown>();
  return ua && ua == ub;
}

// Implements IUnknown for a class that derives from Object<I1, I2 ...>:
// an atomic reference count (starting at zero; the creator takes the first reference),
// deletion at zero, and QueryInterface answering IUnknown (through I1, the object's
// identity) and every listed interface. A class that answers more (a base interface of a
// listed one, an aggregated object's interface) overrides QueryOther, which is asked last.
template <Interface First, Interface... Rest>
class Object : public First, public Rest... {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown) {
      *out = static_cast<IUnknown*>(static_cast<First*>(this));
    } else if (!(Find<First>(iid, out) || (Find<Rest>(iid, out) || ...))) {
      *out = nullptr;
      return QueryOther(iid, out);
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~Object() = default;

  // Answers what the listed interfaces do not (storing a reference in *out); E_NOINTERFACE
  // for anything it does not know.
  virtual HRESULT QueryOther(REFIID, void**) { return E_NOINTERFACE; }

 private:
  template <class I>
  bool Find(REFIID iid, void** out) {
    if (iid != InterfaceId<I>) return false;
    *out = static_cast<I*>(this);
    return true;
  }

  std::atomic<ULONG> refs_{0};
};

// Creates an object and hands out its first reference.
template <class T, class... Args>
ComPtr<T> MakeObject(Args&&... args) {
  return ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace tsl::com
