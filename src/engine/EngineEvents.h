// IEngineEvents: the engine's only way to raise the public events; the COM object implements
// it and raises the event of the same name with the same arguments. Item arguments are engine
// item values, -1 where no item applies.
#pragma once

#include "platform/comerror.h"

class IEngineEvents {
 public:
  virtual void AdapterError(long code, int item) = 0;
  virtual void ComError(const _com_error& e, int item) = 0;
  virtual void DeviceNotify(int val) = 0;
  virtual void ProgressResp(long total, long current, int item) = 0;
  virtual void QueryMemoryResp(int query, int found, int parent) = 0;
  virtual void QuerySupportResp(int query, int found, int parent) = 0;
  virtual ~IEngineEvents() = default;
};
