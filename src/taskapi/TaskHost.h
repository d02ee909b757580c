// ITaskHost: what a task context asks of the engine that owns it. Arguments named pit are
// phone item types; each is mapped to its engine item, and an unmapped one throws
// CHRException(0x80040072).
#pragma once

#include "platform/comerror.h"
#include "platform/cstring.h"
#include "platform/hresult.h"

class CTaskContext;

class ITaskHost {
 public:
  virtual void OnAdapterError(HRESULT hr, int pit) = 0;
  virtual void OnComError(const _com_error& e, int pit) = 0;
  virtual void OnProgress(CTaskContext& ctx, int pit) = 0;
  virtual bool QuerySelected(int pit, bool& out) = 0;
  virtual bool QuerySupported(int pit, bool& out) = 0;
  virtual void SetInMemory(int pit) = 0;
  virtual CString& GetMemoryProductCode(CString& str) = 0;
  virtual CString& GetPhoneType(CString& str) = 0;
  virtual bool IsWrittenToSimPit(int pit) = 0;
  virtual ~ITaskHost() = default;
};
