// What every phone item does around a QCL call: take a service of the task, refuse an object
// that a successful call did not hand out, report the adapter error of a failed call, and
// report a _com_error for the item instead of letting it end the task.
#pragma once

#include <type_traits>

#include "platform/com.h"
#include "platform/comerror.h"
#include "platform/types.h"
#include "items/ObjectPhoneItem.h"
#include "items/PropertyPhoneItem.h"
#include "taskapi/TaskContext.h"

// The task's service whose interface is T; E_POINTER when the task has no services.
template <tsl::com::Interface T>
tsl::com::ComPtr<T> TaskService(CTaskContext& ctx) {
  if (!ctx.services) _com_issue_error(E_POINTER);
  return ctx.services->Get<T>();
}

// The object a call handed out; a call that succeeded without one is a broken service.
template <class T>
T& Required(const tsl::com::ComPtr<T>& object) {
  if (!object) _com_issue_error(E_POINTER);
  return *object;
}

// The interface I of a QCL object: a failed query other than E_NOINTERFACE, or no interface,
// throws _com_error.
template <tsl::com::Interface I>
tsl::com::ComPtr<I> QueryQclInterface(IUnknown* object) {
  tsl::com::ComPtr<I> typed;
  const HRESULT hr = tsl::com::ComPtr<IUnknown>(object).QueryInterface(&typed);
  if (FAILED(hr) && hr != E_NOINTERFACE) _com_issue_error(hr);
  if (!typed) _com_issue_error(E_POINTER);
  return typed;
}

// Every QCL object answers GetAdapterError; -1 (no adapter error) when even that fails.
template <class QclObject>
LONG AdapterErrorOf(QclObject& object) {
  LONG error = -1;
  object.GetAdapterError(&error);
  return error;
}

template <class QclObject>
void ReportAdapterErrorOf(CTaskContext& ctx, QclObject& object, int pit) {
  ctx.ReportAdapterError(AdapterErrorOf(object), pit);
}

// Runs `call`; a _com_error it raises is reported for pit and ends only the call, not the task.
// Answers whether the call ran to its end.
template <class Call>
  requires std::is_void_v<std::invoke_result_t<Call&>>
bool Guarded(CTaskContext& ctx, int pit, Call&& call) {
  try {
    call();
    return true;
  } catch (const _com_error& e) {
    ctx.ReportComError(e, pit);
    return false;
  }
}

// The same for a call with a result: what the call answered, or `failed` after a _com_error.
template <class Result, class Call>
Result Guarded(CTaskContext& ctx, int pit, Result failed, Call&& call) {
  try {
    return call();
  } catch (const _com_error& e) {
    ctx.ReportComError(e, pit);
    return failed;
  }
}

// A new QCL object with interface T, made by class identifier or ProgID as the services are;
// the HRESULT of the creation.
template <tsl::com::Interface T>
HRESULT CreateQclObject(REFCLSID clsid, tsl::com::ComPtr<T>& object) {
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, tsl::com::InterfaceId<T>, reinterpret_cast<void**>(&object));
  return SUCCEEDED(hr) && !object ? E_POINTER : hr;
}

template <tsl::com::Interface T>
HRESULT CreateQclObject(const char* progId, tsl::com::ComPtr<T>& object) {
  CLSID clsid{};
  if (const HRESULT hr = CLSIDFromProgID(progId, &clsid); FAILED(hr)) return hr;
  return CreateQclObject(clsid, object);
}

// Puts a value into a QCL object when its pit is chosen: `put` gives the call's HRESULT. A
// refusal, or a value of a type the call cannot take, is reported for reportPit; a success
// marks the value written.
template <class Put>
void PutChosenValue(CTaskContext& ctx, CPropertyPhoneItem& value, int reportPit, Put put) {
  if (!ctx.IsChosen(value.GetPit())) return;
  Guarded(ctx, reportPit, [&] {
    if (const HRESULT hr = put(); FAILED(hr))
      ctx.ReportFailure(hr, reportPit);
    else
      value.SetStatus(ITEM_WRITTEN);
  });
}

// Keeps the value a get gave as a new child `pit` of the record (when its row has room); a
// failed get is reported for pit instead, and nothing is kept.
template <class Value>
void KeepReadOrReport(CTaskContext& ctx, CObjectPhoneItem& record, int pit, HRESULT hr, const Value& value) {
  if (FAILED(hr)) {
    ctx.ReportFailure(hr, pit);
    return;
  }
  if (auto* child = record.AddChildAs<CPropertyPhoneItem>(pit)) SetRead(*child, value);
}
