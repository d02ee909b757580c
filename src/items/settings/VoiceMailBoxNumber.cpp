/*
 * Reads, erases and writes the one voice mailbox number, which the phone holds as a phonebook
 * entry. Reading, erasing and writing each check that the item is chosen and then work inside
 * Guarded. Reading splits into a legacy and a current path, while erasing and writing do nothing
 * on legacy models. The current read and the erase both locate the entry through FindEntry, and a
 * write erases first and then creates a fresh entry.
 */
#include "items/settings/VoiceMailBoxNumber.h"

#include <optional>

#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "items/settings/SettingCalls.h"
#include "taskapi/HRException.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_VOICE_MAIL_BOX_NUMBER, "voicemailboxnumber", VT_BSTR, 0, 1),
    kEndOfMap,
};

using tsl::com::ComPtr;

// The one location of the number's storage, and the legacy memory's.
constexpr LONG kFirstLocation = 1;
}  // namespace

IMPLEMENT_PHONE_ITEM(CVoiceMailBoxNumber, CObjectPhoneItem, kRows)

void CVoiceMailBoxNumber::LoadFromCsv(CCsvFile& file) { LoadSingleSetting(file); }

void CVoiceMailBoxNumber::CountEraseWork(CTaskContext& ctx) { CountUnitIfChosen(ctx); }

void CVoiceMailBoxNumber::CountReadWork(CTaskContext& ctx) { CountUnitIfChosen(ctx); }

// A chosen item counts the erase work plus one, because WriteToPhone runs EraseEntry and
// WriteEntry and each reports one step when it succeeds.
void CVoiceMailBoxNumber::CountWriteWork(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  CountEraseWork(ctx);
  ctx.AddToProgressTotal(1);
}

void CVoiceMailBoxNumber::ReadFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx)) return;
  Guarded(ctx, PIT_VOICE_MAIL_BOX, [&] { ctx.IsLegacyModel() ? ReadLegacy(ctx) : ReadCurrent(ctx); });
}

void CVoiceMailBoxNumber::ReadLegacy(CTaskContext& ctx) {
  const ComPtr<IQclLegacyPhonebook> legacy = TaskService<IQclPhonebookService>(ctx).As<IQclLegacyPhonebook>();
  IQclLegacyPhonebook& phonebook = Required(legacy);
  ComPtr<IQclLegacyPhonebookEntry> entry;
  // Stays empty while both calls succeed, so holding a value is the one failure test for the two
  // of them.
  std::optional<LONG> error;
  BSTR number;
  if (FAILED(phonebook.ReadEntry(QCL_PB_LEGACY_VOICE_MAILBOX, kFirstLocation, &entry)))
    error = AdapterErrorOf(phonebook);
  else if (FAILED(Required(entry).GetNumber(&number)))
    error = AdapterErrorOf(*entry);  // the entry knows why its own call failed
  if (error) {
    // An absent entry only means there is no number: nothing is reported, no child is added and
    // the status is left alone.
    if (!IsNoLegacyEntry(*error)) ctx.ReportAdapterError(*error, PIT_VOICE_MAIL_BOX);
    return;
  }
  auto* child = AddChildAs<CPropertyPhoneItem>(PIT_VOICE_MAIL_BOX_NUMBER);
  // The exception leaves through the Guarded call in ReadFromPhone; ReadCurrent skips the field in
  // the same situation.
  if (!child) throw CHRException(E_POINTER);
  SetRead(*child, number);
  ctx.MarkInMemory(PIT_VOICE_MAIL_BOX_NUMBER);
  SetStatus(ITEM_READ);
  ctx.ReportProgress(PIT_VOICE_MAIL_BOX_NUMBER, 1);
}

void CVoiceMailBoxNumber::ReadCurrent(CTaskContext& ctx) {
  LONG location = kFirstLocation;
  const ComPtr<IQclPhonebookEntry> found = FindEntry(ctx, location);
  if (!found) return;
  IQclPhonebookEntry& entry = *found;
  LONG count = 0;
  if (FAILED(entry.GetFieldCount(&count))) {
    ReportAdapterErrorOf(ctx, entry, PIT_VOICE_MAIL_BOX);
    return;
  }
  // Fields are numbered from 1, so a count of 3 selects 1, 2 and 3. SelectField has to come first,
  // since the type and text getters take no index and answer for the selected field. A field that
  // fails is reported and skipped, so it does not hide a number in a later one.
  for (LONG i = 1; i <= count; ++i) {
    LONG type = 0;
    if (FAILED(entry.SelectField(i)) || FAILED(entry.GetFieldType(&type))) {
      ReportAdapterErrorOf(ctx, entry, PIT_VOICE_MAIL_BOX);
      continue;
    }
    if (type != QCL_FIELD_GENERAL_NUMBER) continue;
    BSTR number;
    if (FAILED(entry.GetFieldText(&number))) {
      ReportAdapterErrorOf(ctx, entry, PIT_VOICE_MAIL_BOX);
      continue;
    }
    auto* child = AddChildAs<CPropertyPhoneItem>(PIT_VOICE_MAIL_BOX_NUMBER);
    if (!child) continue;
    SetRead(*child, number);
    ctx.MarkInMemory(PIT_VOICE_MAIL_BOX_NUMBER);
    SetStatus(ITEM_READ);
    ctx.ReportProgress(PIT_VOICE_MAIL_BOX, 1);
  }
}

// The location goes to ReadEntry by address, and EraseEntry then deletes at the value the call
// left there, so callers must pass a variable of their own.
ComPtr<IQclPhonebookEntry> CVoiceMailBoxNumber::FindEntry(CTaskContext& ctx, LONG& location) {
  const ComPtr<IQclPhonebookService> phonebook = TaskService<IQclPhonebookService>(ctx);
  ComPtr<IQclPhonebookEntry> found;
  if (FAILED(phonebook->ReadEntry(QCL_PB_READ_FIRST, 0, QCL_PB_PHONE_MEMORY, QCL_PB_VOICE_MAILBOX_STORAGE, &location,
                                  BSTR(u""), &found))) {
    // No entry is no number, and no error.
    if (const LONG error = AdapterErrorOf(*phonebook); error != QCL_ERROR_END_OF_ENTRIES)
      ctx.ReportAdapterError(error, PIT_VOICE_MAIL_BOX);
    return {};
  }
  Required(found);
  return found;
}

void CVoiceMailBoxNumber::EraseFromPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx) || ctx.IsLegacyModel()) return;
  Guarded(ctx, PIT_VOICE_MAIL_BOX, [&] { EraseEntry(ctx); });
}

// Finding no entry is not a failure here: the return lets WriteToPhone go on to store the new
// number.
void CVoiceMailBoxNumber::EraseEntry(CTaskContext& ctx) {
  LONG location = 0;
  if (!FindEntry(ctx, location)) return;
  const ComPtr<IQclPhonebookService> phonebook = TaskService<IQclPhonebookService>(ctx);
  if (FAILED(phonebook->DeleteEntry(QCL_PB_PHONE_MEMORY, QCL_PB_VOICE_MAILBOX_STORAGE, location))) {
    ReportAdapterErrorOf(ctx, *phonebook, PIT_VOICE_MAIL_BOX);
    return;
  }
  ctx.ReportProgress(PIT_VOICE_MAIL_BOX, 1);
}

void CVoiceMailBoxNumber::WriteToPhone(CTaskContext& ctx) {
  if (!IsChosen(ctx) || ctx.IsLegacyModel()) return;
  // The phone keeps one number: the old entry goes first.
  Guarded(ctx, PIT_VOICE_MAIL_BOX, [&] {
    EraseEntry(ctx);
    WriteEntry(ctx);
  });
}

void CVoiceMailBoxNumber::WriteEntry(CTaskContext& ctx) {
  // WriteToPhone has already run EraseEntry at this point; without a number child nothing new is
  // stored.
  const auto* value = static_cast<const CPropertyPhoneItem*>(FindChild(PIT_VOICE_MAIL_BOX_NUMBER));
  if (!value) return;
  const ComPtr<IQclPhonebookService> phonebook = TaskService<IQclPhonebookService>(ctx);
  ComPtr<IQclPhonebookEntry> created;
  if (FAILED(phonebook->CreateEntry(&created))) {
    ReportAdapterErrorOf(ctx, *phonebook, PIT_VOICE_MAIL_BOX);
    return;
  }
  IQclPhonebookEntry& entry = Required(created);
  // The chain stops at the first failing call, so the error read from the entry belongs to that
  // call. Memory and storage must be the pair FindEntry searches, or a later read would not find
  // the entry.
  if (FAILED(entry.SetMemory(QCL_PB_PHONE_MEMORY)) || FAILED(entry.SetStorage(QCL_PB_VOICE_MAILBOX_STORAGE)) ||
      FAILED(entry.AddField(QCL_FIELD_GENERAL_NUMBER, value->GetString(), 0))) {
    ReportAdapterErrorOf(ctx, entry, PIT_VOICE_MAIL_BOX);
    return;
  }
  LONG location = 0;
  if (FAILED(phonebook->WriteEntry(&location, &entry))) {
    ReportAdapterErrorOf(ctx, *phonebook, PIT_VOICE_MAIL_BOX);
    return;
  }
  ctx.ReportProgress(PIT_VOICE_MAIL_BOX, 1);
  SetStatus(ITEM_WRITTEN);
}
