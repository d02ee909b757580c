#include "items/advanced/WAPBookmarks.h"

#include <string>

#include "items/Pits.h"
#include "items/QclCalls.h"
#include "items/RecordFailure.h"
#include "items/advanced/EndOfWalk.h"
#include "items/advanced/WAPBookmark.h"
#include "platform/com.h"
#include "qcl/QclWap.h"
#include "taskapi/HRException.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_WAP_BOOKMARK, "wap_bookmark", CWAPBookmark, 0, kUnlimited),
    kEndOfMap,
};

using tsl::com::ComPtr;

// The phone's list is read by index up to this bound.
constexpr LONG kMaxBookmarks = 32000;
// Identifiers are 0 .. 32767 and distinct, so the phone holds no more bookmarks than this: the
// erase needs as many rounds to empty any list.
constexpr LONG kBookmarkIds = 32768;

// A walk that its bound ended while the phone still had a bookmark says so: the rest was neither
// read nor erased.
void ReportBookmarksLeft(CTaskContext& ctx, LONG bound, const char* what) {
  ReportRecordFailure(ctx, DISP_E_BADINDEX, PIT_WAP_BOOKMARK,
                      "bookmarks past the first " + std::to_string(bound) + " were not " + what);
}

// The returned pointer takes its own reference before the temporary from As is released at the end
// of the statement.
ComPtr<IQclWapBookmarks> Bookmarks(CTaskContext& ctx) {
  return ComPtr<IQclWapBookmarks>(&Required(TaskService<IQclWapService>(ctx).As<IQclWapBookmarks>()));
}
}  // namespace

IMPLEMENT_PHONE_ITEM(CWAPBookmarks, CObjectPhoneItem, kRows)

void CWAPBookmarks::LoadFromCsv(CCsvFile& file) {
  LoadCollection(file, true);
}

void CWAPBookmarks::CountReadWork(CTaskContext& ctx) { CountUnitIfChosen(ctx); }
void CWAPBookmarks::CountEraseWork(CTaskContext& ctx) { CountUnitIfChosen(ctx); }
void CWAPBookmarks::CountWriteWork(CTaskContext& ctx) { CountEraseThenChildren(ctx); }

void CWAPBookmarks::ReadFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  const ComPtr<IQclWapBookmarks> list = Guarded(ctx, PIT_WAP_BOOKMARKS, ComPtr<IQclWapBookmarks>(), [&] { return Bookmarks(ctx); });
  if (!list) return;
  const bool done = Guarded(ctx, PIT_WAP_BOOKMARK, [&] {
    for (LONG index = 0; index <= kMaxBookmarks; ++index) {
      ComPtr<IQclWapBookmark> object;
      if (FAILED(list->GetBookmark(index, &object))) {
        EndOfWalk(ctx, *list, QCL_ERROR_WAP_END_OF_BOOKMARKS, PIT_WAP_BOOKMARK);
        break;
      }
      if (index == kMaxBookmarks) {
        ReportBookmarksLeft(ctx, kMaxBookmarks, "read");
        break;
      }
      if (index == 0) ctx.ReportProgress(PIT_WAP_BOOKMARKS, 0);
      CWAPBookmark* bookmark = AddChildAs<CWAPBookmark>(PIT_WAP_BOOKMARK);
      if (!bookmark) throw CHRException(E_POINTER);
      bookmark->ReadFromQclBookmark(ctx, Required(object));
      ctx.ReportProgress(PIT_WAP_BOOKMARKS, 1);
    }
  });
  if (done) SetStatus(ITEM_READ);
}

void CWAPBookmarks::EraseFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  Guarded(ctx, PIT_WAP_BOOKMARK, [&] {
    const ComPtr<IQclWapBookmarks> list = Bookmarks(ctx);
    // Bookmark 0 again and again: a bookmark that cannot be deleted ends the erase, reported,
    // instead of being fetched for ever.
    for (LONG round = 0; round <= kBookmarkIds; ++round) {
      ComPtr<IQclWapBookmark> object;
      if (FAILED(list->GetBookmark(0, &object))) {
        EndOfWalk(ctx, *list, QCL_ERROR_WAP_END_OF_BOOKMARKS, PIT_WAP_BOOKMARK);
        break;
      }
      if (round == kBookmarkIds) {
        ReportBookmarksLeft(ctx, kBookmarkIds, "erased");
        break;
      }
      if (round == 0) ctx.ReportProgress(PIT_WAP_BOOKMARKS, 0);
      SHORT id = 0;
      HRESULT hr = Required(object).GetId(&id);
      if (SUCCEEDED(hr)) hr = list->DeleteBookmark(id);
      if (FAILED(hr)) {
        ctx.ReportFailure(hr, PIT_WAP_BOOKMARK);
        break;
      }
      ctx.ReportProgress(PIT_WAP_BOOKMARKS, 1);
    }
  });
}

void CWAPBookmarks::WriteToPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  EraseFromPhone(ctx);
  const ComPtr<IQclWapBookmarks> list = Bookmarks(ctx);
  if (GetChildCount() > 0) ctx.ReportProgress(PIT_WAP_BOOKMARKS, 0);
  for (std::size_t i = 0; i < GetChildCount(); ++i) {
    auto* bookmark = static_cast<CWAPBookmark*>(GetChild(i));
    ComPtr<IQclWapBookmark> object;
    // Failing to create an object throws and ends the whole write, while a bookmark the phone
    // rejects is skipped and the loop goes on.
    if (FAILED(CoCreateInstance(CLSID_QclWapBookmark, nullptr, CLSCTX_ALL, IID_IQclWapBookmark,
                                reinterpret_cast<void**>(&object))) || !object)
      _com_issue_error(E_POINTER);
    // This also puts the child's own identifier, so the -1 below must come after it and before
    // AddBookmark.
    bookmark->WriteToQclBookmark(ctx, *object);
    // The phone gives every added bookmark its own identifier.
    if (const HRESULT hr = object->SetId(-1); FAILED(hr)) ctx.ReportFailure(hr, PIT_WAP_BOOKMARK_ID);
    if (const HRESULT hr = list->AddBookmark(object.Get()); FAILED(hr)) {
      ctx.ReportFailure(hr, PIT_WAP_BOOKMARK);
      continue;
    }
    bookmark->SetStatus(ITEM_WRITTEN);
    ctx.ReportProgress(PIT_WAP_BOOKMARK, 1);
  }
  SetStatus(ITEM_WRITTEN);
}
