// What the to-do, notepad and voice memo classes share around their QCL calls: the task's
// service, an object created by ProgID or class identifier, and the numbers of a list call.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "engine/TaskContext.h"
#include "items/PhoneItem.h"
#include "items/PropertyPhoneItem.h"
#include "platform/com.h"
#include "platform/comerror.h"
#include "platform/safearray.h"
#include "platform/variant.h"

// The task's service whose interface is T; a failure to create it throws _com_error.
template <tsl::com::Interface T>
tsl::com::ComPtr<T> TaskService(CTaskContext& ctx) {
  if (!ctx.services) _com_issue_error(E_POINTER);
  return ctx.services->Get<T>();
}

// A further interface of a QCL object: one it lacks, or a failing query, throws _com_error.
template <tsl::com::Interface T, class From>
tsl::com::ComPtr<T> RequiredInterface(const tsl::com::ComPtr<From>& object) {
  if (!object) _com_issue_error(E_POINTER);
  tsl::com::ComPtr<T> result;
  if (const HRESULT hr = object.QueryInterface(&result); FAILED(hr) && hr != E_NOINTERFACE) _com_issue_error(hr);
  if (!result) _com_issue_error(E_NOINTERFACE);
  return result;
}

// A new QCL object with interface T, by class identifier; the HRESULT of a failed creation.
template <tsl::com::Interface T>
HRESULT CreateQclObject(REFCLSID clsid, tsl::com::ComPtr<T>& object) {
  return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, tsl::com::InterfaceId<T>, reinterpret_cast<void**>(&object));
}

template <tsl::com::Interface T>
HRESULT CreateQclObject(const char* progId, tsl::com::ComPtr<T>& object) {
  CLSID clsid{};
  if (const HRESULT hr = CLSIDFromProgID(progId, &clsid); FAILED(hr)) return hr;
  return CreateQclObject(clsid, object);
}

// The numbers of a list call's one-dimensional array of 16- or 32-bit integers, in array
// order; none for anything else (an empty VARIANT included).
inline std::optional<std::vector<LONG>> NumbersOf(const VARIANT& list) {
  if (!(list.vt & VT_ARRAY) || !list.parray) return std::nullopt;
  SAFEARRAY* array = list.parray.get();
  const VARTYPE element = array->Vartype();
  if (element != VT_I4 && element != VT_I2) return std::nullopt;
  std::vector<LONG> numbers;
  numbers.reserve(array->Count());
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  for (ULONG i = 0; i < array->Count(); ++i)
    numbers.push_back(element == VT_I4 ? static_cast<const LONG*>(data)[i] : static_cast<const SHORT*>(data)[i]);
  SafeArrayUnaccessData(array);
  return numbers;
}

// The numbers a list call gave, or none when it failed or gave something else: that is
// reported for the list's pit.
inline std::optional<std::vector<LONG>> ListedNumbers(CTaskContext& ctx, int pit, HRESULT hr, const VARIANT& list) {
  if (FAILED(hr)) {
    ctx.ReportFailure(hr, pit);
    return std::nullopt;
  }
  std::optional<std::vector<LONG>> numbers = NumbersOf(list);
  if (!numbers) ctx.ReportFailure(DISP_E_TYPEMISMATCH, pit);
  return numbers;
}

// Hands each listed number to `work` in order, announcing the list (progress 0 for its pit)
// before the first; `work` returns false to end the walk.
template <class Work>
void WalkList(CTaskContext& ctx, int pit, const std::optional<std::vector<LONG>>& numbers, Work work) {
  if (!numbers) return;
  bool first = true;
  for (const LONG number : *numbers) {
    if (std::exchange(first, false)) ctx.ReportProgress(pit, 0);
    if (!work(number)) return;
  }
}

// Puts a value into a QCL object when its pit is selected and supported: `put` gives the
// call's HRESULT. A refusal, or a value of a type the call cannot take, is reported for
// reportPit; a success marks the value written.
template <class Put>
void PutChosenValue(CTaskContext& ctx, CPropertyPhoneItem& value, int reportPit, Put put) {
  if (!ctx.IsSelected(value.GetPit()) || !ctx.IsSupported(value.GetPit())) return;
  try {
    if (const HRESULT hr = put(); FAILED(hr))
      ctx.ReportFailure(hr, reportPit);
    else
      value.SetStatus(ITEM_WRITTEN);
  } catch (const _com_error& e) {
    ctx.ReportComError(e, reportPit);
  }
}
