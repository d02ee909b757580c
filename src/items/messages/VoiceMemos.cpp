/*
 * Moves voice memos between the phone and the child records of one collection item. Reading and
 * erasing both fetch the memo identifiers from the voice memo service and then handle them one by
 * one; a memo the service refuses is reported and the walk goes on. Writing replaces what the
 * phone has: it erases first, then lets each child store itself. The counting methods apply the
 * same reachability test as the work they prepare, so an unreachable list adds no units.
 */
#include "items/messages/VoiceMemos.h"

#include <optional>
#include <vector>

#include "items/ChildIterator.h"
#include "items/Pits.h"
#include "items/QclCalls.h"
#include "items/QclLists.h"
#include "items/messages/VoiceMemo.h"
#include "qcl/QclVoiceMemo.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_VOICE_MEMO, "voicememo", CVoiceMemo, 0, kUnlimited),
    kEndOfMap,
};

using tsl::com::ComPtr;

// The identifiers of the phone's memos, or none after a failure (reported for the list).
std::optional<std::vector<LONG>> MemoIds(CTaskContext& ctx, IQclVoiceMemoService& memos) {
  VARIANT list;
  return ListedNumbers(ctx, PIT_MESSAGES_VOICE_MEMOS, memos.ListMemos(QCL_VOICE_MEMO_LIST, &list), list);
}

}  // namespace

IMPLEMENT_PHONE_ITEM(CVoiceMemos, CObjectPhoneItem, kRows)

void CVoiceMemos::LoadFromCsv(CCsvFile& file) { LoadCollection(file); }

bool CVoiceMemos::IsReachable(CTaskContext& ctx) const { return !ctx.IsLegacyModel() && IsChosen(ctx); }

void CVoiceMemos::CountPhoneMemos(CTaskContext& ctx) {
  if (!IsReachable(ctx)) return;
  Guarded(ctx, GetPit(), [&] {
    const std::optional<std::vector<LONG>> ids = MemoIds(ctx, *TaskService<IQclVoiceMemoService>(ctx));
    // A failed listing adds nothing to the total. With 12 identifiers listed and the memos
    // selected, the total grows by 12.
    if (ids && ctx.IsSelected(PIT_VOICE_MEMO)) ctx.AddToProgressTotal(static_cast<int>(ids->size()));
  });
}

void CVoiceMemos::CountReadWork(CTaskContext& ctx) { CountPhoneMemos(ctx); }

void CVoiceMemos::CountEraseWork(CTaskContext& ctx) { CountPhoneMemos(ctx); }

void CVoiceMemos::CountWriteWork(CTaskContext& ctx) {
  if (IsReachable(ctx)) ctx.AddToProgressTotal(static_cast<int>(GetChildCount()));
}

void CVoiceMemos::ReadFromPhone(CTaskContext& ctx) {
  if (!IsReachable(ctx)) return;
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclVoiceMemoService> service = TaskService<IQclVoiceMemoService>(ctx);
    WalkList(ctx, GetPit(), MemoIds(ctx, *service), [&](LONG id) {
      ComPtr<IUnknown> object;
      if (const HRESULT hr = service->GetMemo(static_cast<SHORT>(id), &object); FAILED(hr)) {
        ctx.ReportFailure(hr, GetPit());
        return true;
      }
      ComPtr<IUnknown> details;
      if (const HRESULT hr = QueryQclInterface<IQclVoiceMemo>(object.Get())->GetDetails(&details); FAILED(hr)) {
        ctx.ReportFailure(hr, GetPit());
      } else {
        const ComPtr<IQclVoiceMemoDetails> memoDetails = QueryQclInterface<IQclVoiceMemoDetails>(details.Get());
        // A memo the collection does not take is passed over, yet its unit of progress is still
        // reported below.
        if (auto* memo = AddChildAs<CVoiceMemo>(PIT_VOICE_MEMO)) memo->ReadFromQclMemo(ctx, *memoDetails);
      }
      ctx.ReportProgress(GetPit(), 1);
      return true;
    });
  });
}

void CVoiceMemos::EraseFromPhone(CTaskContext& ctx) {
  if (!IsReachable(ctx)) return;
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclVoiceMemoService> service = TaskService<IQclVoiceMemoService>(ctx);
    // The identifiers are collected in full before the first delete, so removing memos does not
    // disturb the walk.
    WalkList(ctx, GetPit(), MemoIds(ctx, *service), [&](LONG id) {
      if (const HRESULT hr = service->DeleteMemo(QCL_VOICE_MEMO_LIST, static_cast<SHORT>(id)); FAILED(hr))
        ctx.ReportFailure(hr, GetPit());
      ctx.ReportProgress(GetPit(), 1);
      return true;
    });
  });
}

void CVoiceMemos::WriteToPhone(CTaskContext& ctx) {
  if (!IsReachable(ctx)) return;
  // The class name in the call bypasses any override in a derived class. The erase has to come
  // before the loop, or it would delete the memos just added.
  CVoiceMemos::EraseFromPhone(ctx);
  CChildIterator memos(*this, RUNTIME_CLASS(CVoiceMemo));
  int index = 0;
  while (CPhoneItem* memo = memos.Next()) {
    // Zero units announce the collection before its first memo without using up progress; an empty
    // list announces nothing.
    if (index == 0) ctx.ReportProgress(GetPit(), 0);
    static_cast<CVoiceMemo*>(memo)->WriteMemoToPhone(ctx, index++);
    ctx.ReportProgress(PIT_VOICE_MEMO, 1);
  }
  SetStatus(ITEM_WRITTEN);
}
