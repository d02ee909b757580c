/*
 * Answers whether a phone's tone may be used by walking the whole tone list rather than stopping
 * at the first match. The outcome starts as unknown and is replaced only once the list has been
 * read far enough to decide, so an early return on a failure leaves it at unknown.
 */
#include "items/ToneList.h"

#include "items/Pits.h"
#include "items/QclCalls.h"
#include "qcl/QclTone.h"

ToneLookup LookUpTone(CTaskContext& ctx, LONG tone) {
  using tsl::com::ComPtr;
  ToneLookup lookup;
  ComPtr<IQclToneList> list;
  const bool listed = Guarded(ctx, PIT_PROFILE, false, [&] {
    const HRESULT hr = TaskService<IQclToneService>(ctx)->GetToneList(&list);
    if (SUCCEEDED(hr) && list) return true;
    ctx.ReportFailure(FAILED(hr) ? hr : E_POINTER, PIT_PROFILE);
    return false;
  });
  if (!listed) return lookup;
  LONG count = 0;
  if (const HRESULT hr = list->GetToneCount(&count); FAILED(hr)) {
    ctx.ReportFailure(hr, PIT_PROFILE);
    return lookup;
  }
  if (count < 1) {
    lookup.outcome = ToneLookup::kEmpty;
    return lookup;
  }
  const auto wanted = static_cast<SHORT>(tone);
  bool found = false;
  for (LONG position = 0; position < count; ++position) {
    ComPtr<IQclTone> entry;
    SHORT id = 0;
    HRESULT hr = list->GetTone(position, &entry);
    if (SUCCEEDED(hr)) hr = entry ? entry->GetToneId(&id) : E_POINTER;
    if (FAILED(hr)) {
      ctx.ReportFailure(hr, PIT_PROFILE);
      // An earlier match is dropped here, since an unread entry might have barred the tone.
      return ToneLookup{ToneLookup::kUnknown, lookup.firstTone};
    }
    if (position == 0) lookup.firstTone = id;
    if (id != wanted) continue;
    // The walk goes on past a match, so a second entry with the same number and flag 0 still bars
    // the tone.
    found = true;
    SHORT flag = -1;
    if (const HRESULT flagHr = entry->GetToneFlag(&flag); FAILED(flagHr)) {
      ctx.ReportFailure(flagHr, PIT_PROFILE);
      flag = -1;
    }
    if (flag == 0) {
      lookup.outcome = ToneLookup::kBarred;
      return lookup;
    }
  }
  lookup.outcome = found ? ToneLookup::kUsable : ToneLookup::kMissing;
  return lookup;
}
