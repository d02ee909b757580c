// ITaskHost: what a task context asks of the engine that owns it, and no more than phone items
// need. Arguments named pit are phone item types; each is mapped to its engine item, and an
// unmapped one throws CHRException(0x80040072).
#pragma once

#include <optional>

#include "platform/comerror.h"
#include "platform/hresult.h"
#include "platform/types.h"

class CTaskContext;

class ITaskHost {
 public:
  virtual void OnAdapterError(HRESULT hr, int pit) = 0;
  virtual void OnComError(const _com_error& e, int pit) = 0;
  virtual void OnProgress(CTaskContext& ctx, int pit) = 0;
  virtual bool QuerySelected(int pit, bool& out) = 0;
  virtual bool QuerySupported(int pit, bool& out) = 0;
  virtual void SetInMemory(int pit) = 0;
  // The capacity of the attached phone's SIM phonebook, asked through the task's services;
  // nothing when the phone does not tell it (its adapter error is then an event of the SIM item).
  virtual std::optional<LONG> GetSimCapacity(CTaskContext& ctx) = 0;
  virtual ~ITaskHost() = default;
};
