// What every phonebook class does around a QCL call: take the phonebook service of the task,
// refuse an object that a successful call did not hand out, and report the adapter error of a
// failed call for an item.
#pragma once

#include "taskapi/TaskContext.h"
#include "platform/comerror.h"
#include "platform/types.h"
#include "qcl/QclPhonebook.h"

inline tsl::com::ComPtr<IQclPhonebookService> PhonebookService(CTaskContext& ctx) {
  if (!ctx.services) _com_issue_error(E_POINTER);
  return ctx.services->Get<IQclPhonebookService>();
}

// The object a call handed out; a call that succeeded without one is a broken service.
template <class T>
T& Required(const tsl::com::ComPtr<T>& object) {
  if (!object) _com_issue_error(E_POINTER);
  return *object;
}

// Every QCL object answers GetAdapterError; -1 when even that fails.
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
