/*
 * Copies one caller group between the phone's group object and the child values of a record.
 * Reading asks the object for one value after another and stores each as a child, so one refusal
 * costs only that value. Writing walks the children in their stored order and sets the selected
 * ones on the object, which the caller then has to store on the phone. That order matters: the
 * product code must come before the ringing tone, because it decides whether the tone is sent.
 * Icons travel byte by byte through an icon object of their own.
 */
#include "items/phonebook/CallerGroup.h"

#include <algorithm>

#include "items/ChildIterator.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "items/ToneList.h"
#include "qcl/QclPhonebook.h"
#include "platform/exceptions.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_CALLERGROUP_ID, "callergroup_id", VT_I4, 0, 1),
    VALUE_ROW(PIT_CALLERGROUP_NAME, "callergroup_name", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_CALLERGROUP_RINGINGTONE, "callergroup_ringingtone", VT_I4, 0, 1),
    VALUE_ROW(PIT_CALLERGROUP_ICONACTIVE, "callergroup_iconactive", VT_BOOL, 0, 1),
    VALUE_ROW(PIT_CALLERGROUP_DEFAULTNAME, "callergroup_default_name", VT_BSTR, 0, 1),
    VALUE_ROW(PIT_CALLERGROUP_ICON, "callergroup_icon", VT_ARRAY | VT_UI1, 0, 1),
    VALUE_ROW(PIT_CALLERGROUP_VIBRAID, "callergroup_vibraid", VT_I4, 0, 1),
    VALUE_ROW(PIT_CALLERGROUP_PHONETYPE, "callergroup_phonetype", VT_BSTR, 0, 1),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCallerGroup, CObjectPhoneItem, kRows)

void CCallerGroup::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

namespace {

using tsl::com::ComPtr;

// Reading stores this text and writing compares against it. Both must use the same conversion, or
// a phone would not recognise its own backup.
BSTR PhoneType(CTaskContext& ctx) {
  CString type;
  return BSTR(Utf8ToUtf16(ctx.GetPhoneType(type).GetString()));
}

}  // namespace

CPropertyPhoneItem* CCallerGroup::AddValue(int pit) { return AddChildAs<CPropertyPhoneItem>(pit); }

void CCallerGroup::ReadGroup(CTaskContext& ctx, IQclCallerGroup& group) {
  const bool legacy = ctx.IsLegacyModel();
  // Each value the group holds already (or cannot hold) is skipped.
  const auto store = [&](int pit, const auto& read) {
    // Only a value that was really added is marked as being in memory.
    if (CPropertyPhoneItem* value = AddValue(pit)) {
      SetRead(*value, read);
      ctx.MarkInMemory(pit);
    }
  };
  const auto failed = [&] { ReportAdapterErrorOf(ctx, group, PIT_CALLERGROUP); };
  Guarded(ctx, PIT_CALLERGROUP, [&] {
    // Must stay the first value stored: WriteGroup meets the children in this order and needs the
    // product code before it reaches the tone.
    store(PIT_CALLERGROUP_PHONETYPE, PhoneType(ctx));
    LONG id = 0;
    if (SUCCEEDED(group.GetId(&id))) {
      // Legacy phones count their groups from 0; the memory counts them from 1.
      store(PIT_CALLERGROUP_ID, legacy ? id + 1 : id);
    } else {
      failed();
    }
    BSTR name;
    if (SUCCEEDED(group.GetName(&name)))
      store(PIT_CALLERGROUP_NAME, name);
    else
      failed();
    LONG tone = 0;
    if (SUCCEEDED(group.GetRingingTone(&tone)))
      store(PIT_CALLERGROUP_RINGINGTONE, tone);
    else
      failed();
    VARIANT_BOOL active = VARIANT_FALSE;
    if (SUCCEEDED(group.GetIconActive(&active)))
      store(PIT_CALLERGROUP_ICONACTIVE, active);
    else
      failed();
    // The icon is the one value fetched only when chosen, and it takes a call to the phone for
    // each byte.
    if (ctx.IsChosen(PIT_CALLERGROUP_ICON)) ReadIcon(ctx, group);
    LONG vibra = 0;
    // Only newer models vibrate per group; a refusal there means the group has no setting.
    if (!legacy && SUCCEEDED(group.GetVibra(&vibra))) store(PIT_CALLERGROUP_VIBRAID, vibra);
    ctx.MarkInMemory(PIT_CALLERGROUP);
  });
  // Set even when single values were refused; those are simply absent from the record.
  SetStatus(ITEM_READ);
}

void CCallerGroup::ReadIcon(CTaskContext& ctx, IQclCallerGroup& group) {
  ComPtr<IQclIcon> fetched;
  if (FAILED(group.GetIcon(&fetched))) {
    ReportAdapterErrorOf(ctx, group, PIT_CALLERGROUP);
    return;
  }
  IQclIcon& icon = Required(fetched);
  LONG size = 0;
  if (FAILED(icon.GetSize(&size))) {
    ReportAdapterErrorOf(ctx, icon, PIT_CALLERGROUP);
    return;
  }
  // A negative size counts as 0: the array is then empty and the loop below does not run.
  std::unique_ptr<SAFEARRAY> bytes = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(std::max<LONG>(size, 0)));
  if (!bytes) AfxThrowMemoryException();
  BYTE* data = nullptr;
  SafeArrayAccessData(bytes.get(), reinterpret_cast<void**>(&data));
  // A byte that cannot be read leaves the rest of the icon blank; what was read is kept.
  for (LONG i = 0; i < size; ++i) {
    // Leaves the loop with a break, not a return, so that the array's data is released below and
    // the partial icon is stored.
    if (FAILED(icon.GetByte(i, &data[i]))) {
      ReportAdapterErrorOf(ctx, icon, PIT_CALLERGROUP);
      break;
    }
  }
  SafeArrayUnaccessData(bytes.get());
  if (CPropertyPhoneItem* value = AddValue(PIT_CALLERGROUP_ICON)) {
    SetRead(*value, bytes.get(), VT_ARRAY | VT_UI1);
    ctx.MarkInMemory(PIT_CALLERGROUP_ICON);
  }
}

void CCallerGroup::WriteGroup(CTaskContext& ctx, IQclCallerGroup& group) {
  if (!ctx.IsSelected(PIT_CALLERGROUP)) return;
  // The tone numbers of one model mean other tones on another: a tone goes back only to a
  // phone of the model it was read from.
  bool samePhone = false;
  CChildIterator values(*this, RUNTIME_CLASS(CPropertyPhoneItem));
  while (CPhoneItem* child = values.Next()) {
    auto& value = static_cast<CPropertyPhoneItem&>(*child);
    const int pit = value.GetPit();
    // A deselected product code is skipped here as well, which leaves samePhone false and so keeps
    // the tone from being sent.
    if (!ctx.IsSelected(pit)) continue;
    // A value the phone refuses stays as the phone has it, and is reported; the others still go.
    int status = ITEM_WRITTEN;
    Guarded(ctx, PIT_CALLERGROUP, [&] {
      HRESULT hr = S_OK;
      switch (pit) {
        case PIT_CALLERGROUP_ID: hr = group.SetId(value.GetLong()); break;
        case PIT_CALLERGROUP_NAME: hr = group.SetName(value.GetString()); break;
        case PIT_CALLERGROUP_RINGINGTONE: {
          const LONG tone = ValidateRingingTone(ctx, value.GetLong());
          // On another model hr stays S_OK and the phone keeps the tone it has.
          if (samePhone) hr = group.SetRingingTone(static_cast<SHORT>(tone));
          break;
        }
        case PIT_CALLERGROUP_ICONACTIVE: hr = group.SetIconActive(value.GetShort()); break;
        case PIT_CALLERGROUP_ICON:
          // WriteIcon has reported its refusals already, so only the status changes; passing the
          // failure on through hr would report it twice.
          if (ctx.IsChosen(PIT_CALLERGROUP_ICON) && !WriteIcon(ctx, group, value)) status = ITEM_FAILED;
          break;
        case PIT_CALLERGROUP_VIBRAID: hr = group.SetVibra(value.GetLong()); break;
        case PIT_CALLERGROUP_PHONETYPE: samePhone = value.GetString() == PhoneType(ctx); break;
        default: break;
      }
      if (FAILED(hr)) {
        // Fetched once, then used both for the result kept in the value and for the report.
        const LONG error = AdapterErrorOf(group);
        value.SetResult(ITEM_FAILED, hr, error);
        ctx.ReportAdapterError(error, PIT_CALLERGROUP);
        status = ITEM_FAILED;
      }
    });
    value.SetStatus(status);
  }
  SetStatus(ITEM_WRITTEN);
}

// Fills the icon object obtained from the group and hands it back with SetIcon as the last step.
// The order is format, bytes, SetIcon; a refusal at one step skips those after it.
bool CCallerGroup::WriteIcon(CTaskContext& ctx, IQclCallerGroup& group, const CPropertyPhoneItem& value) {
  ComPtr<IQclIcon> fetched;
  if (FAILED(group.GetIcon(&fetched))) {
    ReportAdapterErrorOf(ctx, group, PIT_CALLERGROUP);
    return false;
  }
  IQclIcon& icon = Required(fetched);
  LONG size = 0;
  // A failure here is reported but does not stop the write: a size left at 0 means no limit below.
  if (FAILED(icon.GetSize(&size))) ReportAdapterErrorOf(ctx, icon, PIT_CALLERGROUP);
  const std::unique_ptr<SAFEARRAY> bytes = value.GetArray();
  // A value without bytes is no failure; the phone's icon stays untouched.
  if (!bytes) return true;
  bool written = SUCCEEDED(icon.SetFormat(4, 0, kIconWidth, kIconHeight));
  if (!written) ReportAdapterErrorOf(ctx, icon, PIT_CALLERGROUP);
  // The phone's icon has its size: a longer one is cut to it; a phone that tells none takes all.
  const LONG length = static_cast<LONG>(bytes->Count());
  // With a phone size of 100, an array of 150 bytes is cut to 100 and one of 80 is written whole;
  // with size 0 all 150 bytes go.
  const LONG count = size == 0 ? length : std::min(size, length);
  BYTE* data = nullptr;
  SafeArrayAccessData(bytes.get(), reinterpret_cast<void**>(&data));
  // The flag in the condition ends the loop at the first refused byte, so one report is made, and
  // it skips the loop when the format was refused.
  for (LONG i = 0; written && i < count; ++i) {
    written = SUCCEEDED(icon.SetByte(i, data[i]));
    if (!written) ReportAdapterErrorOf(ctx, icon, PIT_CALLERGROUP);
  }
  SafeArrayUnaccessData(bytes.get());
  // A partly filled icon is not given to the group.
  if (!written) return false;
  if (SUCCEEDED(group.SetIcon(&icon))) return true;
  ReportAdapterErrorOf(ctx, group, PIT_CALLERGROUP);
  return false;
}

LONG CCallerGroup::ValidateRingingTone(CTaskContext& ctx, LONG tone) {
  switch (LookUpTone(ctx, tone).outcome) {
    // A lookup that ends as unknown keeps the tone, just like a usable one; the remaining outcomes
    // fall back to tone 0.
    case ToneLookup::kUnknown:
    case ToneLookup::kUsable: return tone;
    default: return 0;
  }
}
