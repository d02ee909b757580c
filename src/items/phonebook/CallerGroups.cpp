/*
 * Reads, writes and resets the phone's caller groups, which live in fixed slots. Reading and
 * erasing share one walk that asks for slot after slot until the phone refuses, through the legacy
 * or the newer interface; the callback gets that interface too, so a changed group goes back the
 * way it came. Writing instead pairs the records with the slots from 1 upwards through the newer
 * interface. When contacts and groups are both chosen, erasing relies on the contacts' clear
 * having run before it. The counting methods must follow the same case distinctions as the work
 * itself.
 */
#include "items/phonebook/CallerGroups.h"

#include <utility>

#include "items/ChildIterator.h"
#include "items/Pits.h"
#include "items/phonebook/CallerGroup.h"
#include "items/QclCalls.h"
#include "qcl/QclPhonebook.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_CALLERGROUP, "callergroup", CCallerGroup, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCallerGroups, CObjectPhoneItem, kRows)

void CCallerGroups::LoadFromCsv(CCsvFile& file) {
  LoadCollection(file);
}

namespace {

using tsl::com::ComPtr;

ComPtr<IQclPhonebookService> PhonebookService(CTaskContext& ctx) { return TaskService<IQclPhonebookService>(ctx); }

// Legacy models count five groups however many they have.
constexpr int kLegacyGroupUnits = 5;

bool IsEndOfGroups(LONG error) {
  return error == QCL_ERROR_NO_SUCH_GROUP || error == QCL_ERROR_GROUP_NOT_FOUND || error == QCL_ERROR_END_OF_ENTRIES;
}

// Reads the groups slot by slot from the first until the phone has no further one, handing
// each to `work`; the end is not reported, any other failure is.
template <class Source, class Work>
void ForEachGroup(CTaskContext& ctx, Source& source, LONG firstSlot, Work work) {
  bool first = true;
  // There is no upper bound; only a failed read ends the walk. A newer phone with three groups
  // answers slots 1, 2 and 3 and fails at 4, which gives three units of progress.
  for (LONG slot = firstSlot;; ++slot) {
    ComPtr<IQclCallerGroup> group;
    if (FAILED(source.ReadCallerGroup(slot, &group))) break;
    // Announces the collection once, before the first group; a phone that returns no group gets no
    // announcement.
    if (std::exchange(first, false)) ctx.ReportProgress(PIT_PHONEBOOK_CALLERGROUPS, 0);
    work(Required(group));
    ctx.ReportProgress(PIT_PHONEBOOK_CALLERGROUPS, 1);
  }
  // The failed read was the last call on the source, so the error fetched here belongs to it and
  // tells the normal end from a real failure.
  if (const LONG error = AdapterErrorOf(source); !IsEndOfGroups(error))
    ctx.ReportAdapterError(error, PIT_PHONEBOOK_CALLERGROUPS);
}

// The groups through the interface of the phone's generation: the legacy one counts slots from 0.
template <class Work>
void ForEachPhoneGroup(CTaskContext& ctx, Work work) {
  // Held for the whole walk, since the references passed on below do not own the service.
  const ComPtr<IQclPhonebookService> phonebook = PhonebookService(ctx);
  if (ctx.IsLegacyModel()) {
    IQclLegacyPhonebook& legacy = Required(phonebook.As<IQclLegacyPhonebook>());
    ForEachGroup(ctx, legacy, 0, [&](IQclCallerGroup& group) { work(group, legacy); });
  } else {
    ForEachGroup(ctx, *phonebook, 1, [&](IQclCallerGroup& group) { work(group, *phonebook); });
  }
}

}  // namespace

bool CCallerGroups::GroupsAvailable(CTaskContext& ctx) {
  if (!ctx.IsLegacyModel()) return true;
  return Guarded(ctx, GetPit(), false, [&] {
    IQclLegacyPhonebook& legacy = Required(PhonebookService(ctx).As<IQclLegacyPhonebook>());
    LONG memories = 0, groups = 0;
    VARIANT_BOOL callerGroups = VARIANT_FALSE;
    // A phone that cannot tell is taken to have none, and the reason is reported.
    if (FAILED(legacy.GetCapabilities(&memories, &callerGroups, &groups))) {
      ReportAdapterErrorOf(ctx, legacy, GetPit());
      return false;
    }
    // Only VARIANT_TRUE counts as a yes.
    return callerGroups == VARIANT_TRUE;
  });
}

void CCallerGroups::CountGroups(CTaskContext& ctx) {
  LONG capacity = 0, used = 0, free = 0;
  Guarded(ctx, GetPit(), [&] {
    PhonebookService(ctx)->GetMemoryStatus(QCL_PB_PHONE_MEMORY, QCL_PB_GROUP_STORAGE, &capacity, &used, &free);
  });
  // Counts the groups in use, not the room for them: a capacity of 10 with 4 used adds 4. Until
  // the phone has answered, the number is 0.
  ctx.AddToProgressTotal(used);
}

void CCallerGroups::CountReadWork(CTaskContext& ctx) {
  if (!IsChosen(ctx) || !GroupsAvailable(ctx)) return;
  if (ctx.IsLegacyModel())
    ctx.AddToProgressTotal(kLegacyGroupUnits);
  else
    CountGroups(ctx);
}

// Its cases mirror EraseFromPhone: one unit when the contacts' clear does the work, otherwise
// units for the groups to walk. Change both together.
void CCallerGroups::CountEraseWork(CTaskContext& ctx) {
  if (!IsChosen(ctx) || !GroupsAvailable(ctx)) return;
  if (ctx.IsLegacyModel())
    ctx.AddToProgressTotal(kLegacyGroupUnits);
  else if (ctx.IsChosen(PIT_CONTACT) && ctx.IsChosen(PIT_CALLERGROUP))
    ctx.AddToProgressTotal(1);  // the contacts' phonebook clear resets the groups
  else
    CountGroups(ctx);
}

void CCallerGroups::CountWriteWork(CTaskContext& ctx) {
  if (IsChosen(ctx)) ctx.AddToProgressTotal(static_cast<int>(GetChildCount()));
}

void CCallerGroups::ReadFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx) || !GroupsAvailable(ctx)) return;
  Guarded(ctx, GetPit(), [&] {
    ForEachPhoneGroup(ctx, [&](IQclCallerGroup& group, auto&) {
      // ReadGroup fills the new record; a group for which no record can be added is passed over,
      // though the walk still counts it.
      if (CCallerGroup* record = AddChildAs<CCallerGroup>(PIT_CALLERGROUP)) record->ReadGroup(ctx, group);
    });
  });
  SetStatus(ITEM_READ);
}

void CCallerGroups::WriteToPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  // Groups cannot be created on the phone: the records overwrite the slots in order.
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclPhonebookService> phonebook = PhonebookService(ctx);
    CChildIterator records(*this, RUNTIME_CLASS(CCallerGroup));
    LONG slot = 1;
    // The position in the list picks the slot, not the number stored in the record: the third
    // record goes to slot 3.
    for (CPhoneItem* record = records.Next(); record; record = records.Next(), ++slot) {
      if (slot == 1) ctx.ReportProgress(GetPit(), 0);
      ComPtr<IQclCallerGroup> group;
      // The slot is read before it is written so that values the record lacks, or that are
      // deselected, keep what the phone has. With more records than slots, the first read past the
      // end is reported and the remaining records are left out.
      if (FAILED(phonebook->ReadCallerGroup(slot, &group))) {
        ReportAdapterErrorOf(ctx, *phonebook, GetPit());
        break;
      }
      static_cast<CCallerGroup*>(record)->WriteGroup(ctx, Required(group));
      // A refused slot is reported and the next record still gets its turn.
      if (FAILED(phonebook->WriteCallerGroup(group.Get()))) ReportAdapterErrorOf(ctx, *phonebook, GetPit());
      ctx.ReportProgress(PIT_CALLERGROUP, 1);
    }
  });
  SetStatus(ITEM_WRITTEN);
}

void CCallerGroups::EraseFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  // Tested before the phone is asked about its groups, and reports the single unit that
  // CountEraseWork planned for this case.
  if (ctx.IsChosen(PIT_CONTACT) && ctx.IsChosen(PIT_CALLERGROUP)) {
    ctx.ReportProgress(GetPit(), 1);  // the contacts' phonebook clear has reset the groups
    return;
  }
  if (!GroupsAvailable(ctx)) return;
  Guarded(ctx, GetPit(), [&] {
    ForEachPhoneGroup(ctx, [&](IQclCallerGroup& group, auto& source) {
      ResetGroup(ctx, group);
      // ResetGroup changes only the group object; this call stores it, through the same interface
      // that delivered it.
      if (FAILED(source.WriteCallerGroup(&group))) ReportAdapterErrorOf(ctx, source, GetPit());
    });
  });
}

void CCallerGroups::ResetGroup(CTaskContext& ctx, IQclCallerGroup& group) {
  // Takes the object that was called along with its result, because the error is fetched from that
  // object. A failure is reported and the reset goes on with the next value.
  const auto check = [&](auto& object, HRESULT hr) {
    if (FAILED(hr)) ReportAdapterErrorOf(ctx, object, PIT_CALLERGROUP);
  };
  LONG id = 0;
  check(group, group.GetId(&id));
  check(group, group.SetName(BSTR(u"")));
  check(group, group.SetRingingTone(0));
  check(group, group.SetIconActive(VARIANT_FALSE));
  if (ctx.IsChosen(PIT_CALLERGROUP_ICON)) {
    ComPtr<IQclIcon> fetched;
    check(group, group.GetIcon(&fetched));
    if (IQclIcon* icon = fetched.Get()) {
      LONG size = 0;
      check(*icon, icon->GetSize(&size));
      // Declared outside the loop because the format below needs it: if byte 50 is refused,
      // cleared stays 50 and that is the number passed on.
      LONG cleared = 0;
      for (; cleared < size; ++cleared) {
        if (FAILED(icon->SetByte(cleared, 0))) {
          ReportAdapterErrorOf(ctx, *icon, PIT_CALLERGROUP);
          break;
        }
      }
      // A blank icon: its header (0, width, height, 1) over cleared bytes.
      check(*icon, icon->SetFormat(cleared, 0, kIconWidth, kIconHeight));
      // The header has to follow the clearing loop, which would otherwise overwrite it with zeros.
      // The first four bytes end up as 0, 72, 14, 1.
      check(*icon, icon->SetByte(0, 0));
      check(*icon, icon->SetByte(1, kIconWidth));
      check(*icon, icon->SetByte(2, kIconHeight));
      check(*icon, icon->SetByte(3, 1));
      check(group, group.SetIcon(icon));
    }
  }
  // Legacy models are left out here just as in ReadGroup, which reads no vibration from them.
  if (!ctx.IsLegacyModel()) check(group, group.SetVibra(0));
  ctx.MarkInMemory(PIT_CALLERGROUP);
}
