// The numbers a QCL list call hands out (locations, identifiers) and the walk over them that
// the to-do list, the notes and the voice memos share.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/safearray.h"
#include "platform/variant.h"
#include "taskapi/TaskContext.h"

// The numbers of a one-dimensional array of 16- or 32-bit integers, in array order; none for
// anything else (an empty VARIANT included).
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
