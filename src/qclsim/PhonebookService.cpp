#include "qclsim/PhonebookService.h"

namespace tsl::qclsim {

namespace {

HRESULT Status(CCall& call, const CPhonebookSection::Memory* memory, LONG* capacity, LONG* used, LONG* free) {
  if (call.Failed()) return call.Result();
  if (memory == nullptr) return call.Fail(QCLSIM_ERROR_BAD_ARGUMENT, E_INVALIDARG);
  if (capacity == nullptr || used == nullptr || free == nullptr) return E_POINTER;
  *capacity = memory->capacity;
  *used = memory->used;
  *free = memory->capacity - memory->used;
  return S_OK;
}

}  // namespace

HRESULT CPhonebookService::GetMemoryStatus(LONG memory, LONG storage, LONG* capacity, LONG* used, LONG* free) {
  CCall call = Enter("PhonebookService.GetMemoryStatus", Needs::CurrentModel);
  const CPhonebookSection::Memory* chosen = nullptr;
  if (!call.Failed()) {
    CPhonebookSection& book = call.Phone().Get<CPhonebookSection>();
    if (memory == QCL_PB_PHONE_MEMORY && storage == QCL_PB_PHONE_STORAGE) chosen = &book.phone;
    if (memory == QCL_PB_SIM_MEMORY && storage == QCL_PB_SIM_STORAGE) chosen = &book.sim;
  }
  return Status(call, chosen, capacity, used, free);
}

HRESULT CPhonebookService::GetMemoryStatus(LONG memory, LONG* capacity, LONG* used, LONG* free) {
  CCall call = Enter("LegacyPhonebook.GetMemoryStatus", Needs::LegacyModel);
  const CPhonebookSection::Memory* chosen = nullptr;
  if (!call.Failed()) {
    CPhonebookSection& book = call.Phone().Get<CPhonebookSection>();
    if (memory == QCL_PB_LEGACY_PHONE) chosen = &book.phone;
    if (memory == QCL_PB_LEGACY_SIM) chosen = &book.sim;
  }
  return Status(call, chosen, capacity, used, free);
}

HRESULT CPhonebookService::GetAdapterError(LONG* error) {
  return AdapterError("PhonebookService.GetAdapterError", error);
}

}  // namespace tsl::qclsim
