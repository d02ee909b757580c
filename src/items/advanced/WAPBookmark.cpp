/*
 * Copies one WAP bookmark between a phone object, a CSV record and four child values. The children
 * are reached by position, not by a search, so reading and writing rely on all four rows being
 * present in table order. A failing get or put is reported for its own value and the others are
 * still handled.
 */
#include "items/advanced/WAPBookmark.h"

#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "qcl/QclWap.h"
#include "taskapi/TaskContext.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_WAP_BOOKMARK_ID, "wap_bookmark_id", VT_I4, 1, 1),
    VALUE_ROW(PIT_WAP_BOOKMARK_TITLE, "wap_bookmark_title", VT_BSTR, 1, 1),
    VALUE_ROW(PIT_WAP_BOOKMARK_URL, "wap_bookmark_url", VT_BSTR, 1, 1),
    VALUE_ROW(PIT_WAP_BOOKMARK_STATUS, "wap_bookmark_status", VT_I4, 1, 1),
    kEndOfMap,
};
// Must follow the order of kRows: a position is the index handed to GetChild, so kUrl = 2 is the
// third row.
enum Position { kId, kTitle, kUrl, kStatus };
}  // namespace

IMPLEMENT_PHONE_ITEM(CWAPBookmark, CObjectPhoneItem, kRows)

void CWAPBookmark::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

void CWAPBookmark::ReadFromQclBookmark(CTaskContext& ctx, IQclWapBookmark& object) {
  auto value = [&](Position p) -> CPropertyPhoneItem& { return static_cast<CPropertyPhoneItem&>(*GetChild(p)); };
  auto fail = [&](Position p, HRESULT hr) {
    value(p).SetResult(ITEM_FAILED, hr, -1);
    ctx.ReportFailure(hr, value(p).GetPit());
  };
  SHORT id = 0;
  if (const HRESULT hr = object.GetId(&id); FAILED(hr)) fail(kId, hr); else SetRead(value(kId), static_cast<LONG>(id));
  BSTR text;
  if (const HRESULT hr = object.GetTitle(&text); FAILED(hr)) fail(kTitle, hr); else SetRead(value(kTitle), text);
  if (const HRESULT hr = object.GetUrl(&text); FAILED(hr)) fail(kUrl, hr); else SetRead(value(kUrl), text);
  LONG status = 0;
  if (const HRESULT hr = object.GetStatus(&status); FAILED(hr)) fail(kStatus, hr); else SetRead(value(kStatus), status);
  ctx.MarkInMemory(PIT_WAP_BOOKMARK);
  SetStatus(ITEM_READ);
}

void CWAPBookmark::WriteToQclBookmark(CTaskContext& ctx, IQclWapBookmark& object) {
  auto value = [&](Position p) -> const CPropertyPhoneItem& { return static_cast<const CPropertyPhoneItem&>(*GetChild(p)); };
  // The braces evaluate their entries from left to right, so all four puts have run before the
  // first failure is reported.
  const std::pair<Position, HRESULT> puts[] = {
      {kId, object.SetId(static_cast<SHORT>(value(kId).GetLong()))},
      {kTitle, object.SetTitle(value(kTitle).GetString())},
      {kUrl, object.SetUrl(value(kUrl).GetString())},
      {kStatus, object.SetStatus(value(kStatus).GetLong())},
  };
  for (const auto& [p, hr] : puts)
    if (FAILED(hr)) ctx.ReportFailure(hr, value(p).GetPit());
}
