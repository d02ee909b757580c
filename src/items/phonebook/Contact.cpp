#include "items/phonebook/Contact.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "taskapi/HRException.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "platform/text.h"
#include "qcl/QclPhonebook.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    VALUE_ROW(PIT_CONTACT_NAME, "contact_name", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_ADDITIONAL_NAME, "contact_additional_name", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_NOTE, "contact_note", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_EMAIL_ADDRESS, "contact_address", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_POST_ADDRESS, "contact_postal_address", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_VM_PASSWORD, "contact_vm_password", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_STANDARD_NUMBER, "contact_standard_number", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_HOME_NUMBER, "contact_home_number", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_MOBILE_NUMBER, "contact_mobile_number", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_FAX_NUMBER, "contact_fax_number", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_CAR_NUMBER, "contact_car_number", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_WORK_NUMBER, "contact_work_number", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_OFFICE_NUMBER, "contact_office_number", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_PAGER_NUMBER, "contact_pager_number", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_VOICETAG_ID, "contact_voicetag_id", VT_I4, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_GROUP_ID, "contact_group_id", VT_I4, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_MODEM_NUMBER, "contact_modem_number", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_PHONE_NUMBER, "contact_phone_number", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_RING_TONE_ID, "contact_ringtone_id", VT_BSTR, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_CALL_COUNT, "contact_call_count", VT_I4, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_CALL_COST, "contact_call_cost", VT_I4, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_FORWARDING_INFO, "contact_forwarding_info", VT_I4, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_VIBRA_ID, "contact_vibra_id", VT_I4, 0, kUnlimited),
    VALUE_ROW(PIT_CONTACT_WEB_ADDRESS, "contact_web_address", VT_BSTR, 0, kUnlimited),
    kEndOfMap,
};

// The phone names a field by its type; the PITs follow the types, skipping 225 (the SIM
// contacts' own PIT).
int PitOfFieldType(LONG type) { return static_cast<int>(type <= 23 ? type + 201 : type + 202); }
LONG FieldTypeOf(int pit) { return pit <= PIT_CONTACT_VIBRA_ID ? pit - 201 : pit - 202; }

bool IsNumberPit(int pit) {
  return (pit >= PIT_CONTACT_STANDARD_NUMBER && pit <= PIT_CONTACT_PAGER_NUMBER) || pit == PIT_CONTACT_MODEM_NUMBER ||
         pit == PIT_CONTACT_PHONE_NUMBER;
}

// Fields a phone entry never gets back from a backup: they are the phone's own.
bool IsNeverWritten(int pit) {
  return pit == PIT_CONTACT_ADDITIONAL_NAME || pit == PIT_CONTACT_VM_PASSWORD || pit == PIT_CONTACT_VOICETAG_ID ||
         (pit >= PIT_CONTACT_RING_TONE_ID && pit <= PIT_CONTACT_VIBRA_ID);
}

bool IsLimitedText(int pit) {
  return pit == PIT_CONTACT_NOTE || pit == PIT_CONTACT_EMAIL_ADDRESS || pit == PIT_CONTACT_POST_ADDRESS ||
         pit == PIT_CONTACT_WEB_ADDRESS;
}

int SortRank(int pit) {
  switch (pit) {
    case PIT_CONTACT_MOBILE_NUMBER: return 1;
    case PIT_CONTACT_PHONE_NUMBER: return 2;
    case PIT_CONTACT_WORK_NUMBER: return 3;
    case PIT_CONTACT_HOME_NUMBER: return 4;
    case PIT_CONTACT_FAX_NUMBER: return 5;
    case PIT_CONTACT_STANDARD_NUMBER:
    case PIT_CONTACT_CAR_NUMBER:
    case PIT_CONTACT_OFFICE_NUMBER:
    case PIT_CONTACT_PAGER_NUMBER:
    case PIT_CONTACT_MODEM_NUMBER: return 6;
    case PIT_CONTACT_NAME: return 8;
    case PIT_CONTACT_EMAIL_ADDRESS: return 9;
    case PIT_CONTACT_POST_ADDRESS: return 10;
    case PIT_CONTACT_NOTE: return 11;
    default: return 12;
  }
}

// The name without its last `cut` units, never ending in half a character.
// Attempts that cut the name one character each before the rest is found by bisection.
constexpr std::size_t kCutOneByOne = 16;
// No phone takes a name anywhere near this long (in UTF-16 units). A longer name is cut to it
// before the first attempt, so that no attempt copies a hostile name whole.
constexpr std::size_t kLongestNameAnyPhoneTakes = 1 << 16;

// How much of the name stays without its last `cut` characters, never ending inside a surrogate
// pair.
std::size_t KeptNameLength(std::u16string_view name, std::size_t cut) {
  return tsl::text::CutLength(name, name.size() - std::min(cut, name.size()));
}

}  // namespace

IMPLEMENT_PHONE_ITEM(CContact, CObjectPhoneItem, kRows)

void CContact::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

CPropertyPhoneItem& CContact::AddValue(int pit) {
  CPropertyPhoneItem* child = AddChildAs<CPropertyPhoneItem>(pit);
  if (!child) throw CHRException(E_POINTER);
  return *child;
}

void CContact::NormalizeName(BSTR& name) {
  const std::u16string_view view = name.str();
  const auto isBreak = [](char16_t c) { return c == u'\r' || c == u'\n'; };
  if (std::none_of(view.begin(), view.end(), isBreak)) return;  // most names: nothing to copy
  std::u16string text(view);
  std::replace_if(text.begin(), text.end(), isBreak, u' ');
  name = BSTR(std::move(text));
}

bool CContact::ChoosePit(CTaskContext& ctx, int pit, bool& firstNumber, int& reportedPit) const {
  reportedPit = pit;
  if (GetPit() == PIT_CONTACT_SIM) return true;
  if (IsNumberPit(pit) && firstNumber) {
    firstNumber = false;
    const bool stored = ctx.IsSelected(PIT_CONTACT_STANDARD_NUMBER) && ctx.IsSupported(PIT_CONTACT_STANDARD_NUMBER);
    if (stored) reportedPit = PIT_CONTACT_STANDARD_NUMBER;
    return stored;
  }
  if (pit == PIT_CONTACT_STANDARD_NUMBER) {
    reportedPit = PIT_CONTACT_PHONE_NUMBER;
    return ctx.IsSelected(PIT_CONTACT_PHONE_NUMBER) && ctx.IsSupported(PIT_CONTACT_PHONE_NUMBER);
  }
  return ctx.IsSelected(pit) && ctx.IsSupported(pit);
}

void CContact::ReadEntryFields(CTaskContext& ctx, IQclPhonebookEntry& entry, bool filtered) {
  const int own = GetPit();
  const bool phoneContact = own == PIT_CONTACT;
  Guarded(ctx, own, [&] {
    LONG count = 0;
    if (FAILED(entry.GetFieldCount(&count))) {
      ReportAdapterErrorOf(ctx, entry, own);
      return;
    }
    bool firstNumber = true;
    bool unknownReported = false;
    for (LONG i = 1; i <= count; ++i) {
      LONG type = 0;
      BSTR text;
      if (FAILED(entry.SelectField(i)) || FAILED(entry.GetFieldType(&type)) || FAILED(entry.GetFieldText(&text))) {
        ReportAdapterErrorOf(ctx, entry, own);
        continue;
      }
      const int pit = PitOfFieldType(type);
      if (type == QCL_FIELD_NAME) NormalizeName(text);
      if (QclIsNumericField(type)) {
        LONG number = 0;
        if (FAILED(entry.GetFieldNumber(&number))) {
          ReportAdapterErrorOf(ctx, entry, own);
          continue;
        }
        SetRead(AddValue(pit), number);
        if (phoneContact) {
          ctx.ReportProgress(pit, 0);
          ctx.MarkInMemory(pit);
        }
        continue;
      }
      int reportedPit = pit;
      bool mapped = true;
      if (filtered) {
        try {
          if (!ChoosePit(ctx, pit, firstNumber, reportedPit)) continue;
        } catch (const CHRException&) {
          mapped = false;  // the task host's one refusal: a PIT past the item map's last field
        }
      }
      // A field of a newer kind than this engine knows is left out, told once for the contact;
      // the rest of the contact, and of the phone, is still read.
      if (!mapped || !GetPropertyMap()->FindRow(pit)) {
        if (!std::exchange(unknownReported, true)) ctx.ReportComError(_com_error(E_POINTER), own);
        continue;
      }
      SetRead(AddValue(pit), text);
      if (phoneContact) {
        ctx.ReportProgress(reportedPit, 0);
        ctx.MarkInMemory(pit);
      }
    }
    ctx.MarkInMemory(own);
    SetStatus(ITEM_READ);
  });
}

void CContact::ReadLegacyEntry(CTaskContext& ctx, IQclLegacyPhonebookEntry& entry, bool filtered) {
  const int own = GetPit();
  const bool phoneContact = own == PIT_CONTACT;
  Guarded(ctx, own, [&] {
    bool firstNumber = true;
    int reportedPit = PIT_CONTACT_NAME;
    if (!filtered || ChoosePit(ctx, PIT_CONTACT_NAME, firstNumber, reportedPit)) {
      BSTR name;
      if (SUCCEEDED(entry.GetName(&name))) {
        NormalizeName(name);
        SetRead(AddValue(PIT_CONTACT_NAME), name);
        if (phoneContact) {
          ctx.ReportProgress(PIT_CONTACT_NAME, 0);
          ctx.MarkInMemory(PIT_CONTACT_NAME);
        }
      } else {
        ReportAdapterErrorOf(ctx, entry, own);
      }
    }
    reportedPit = PIT_CONTACT_PHONE_NUMBER;
    if (!filtered || ChoosePit(ctx, PIT_CONTACT_PHONE_NUMBER, firstNumber, reportedPit)) {
      BSTR number;
      if (SUCCEEDED(entry.GetNumber(&number))) {
        SetRead(AddValue(PIT_CONTACT_PHONE_NUMBER), number);
        if (phoneContact) {
          ctx.ReportProgress(reportedPit, 0);
          ctx.MarkInMemory(PIT_CONTACT_PHONE_NUMBER);
        }
      } else {
        ReportAdapterErrorOf(ctx, entry, own);
      }
    }
    if (!filtered || ctx.IsSelected(PIT_CONTACT_GROUP_ID)) {
      LONG group = 0;
      if (SUCCEEDED(entry.GetGroup(&group))) {
        // Legacy phones count groups from 0; the memory counts them from 1.
        SetRead(AddValue(PIT_CONTACT_GROUP_ID), ctx.IsLegacyModel() ? group + 1 : group);
        if (phoneContact) ctx.ReportProgress(PIT_CONTACT_GROUP_ID, 0);
      } else {
        ReportAdapterErrorOf(ctx, entry, own);
      }
    }
    ctx.MarkInMemory(own);
    SetStatus(ITEM_READ);
  });
}

void CContact::WriteTo(CTaskContext& ctx, bool toSim) {
  if (ctx.IsLegacyModel()) return;
  if (GetPit() == PIT_CONTACT_SIM && toSim)
    WriteFields(ctx, QCL_PB_SIM_MEMORY, QCL_PB_SIM_STORAGE, true);
  else
    WriteFields(ctx, QCL_PB_PHONE_MEMORY, QCL_PB_PHONE_STORAGE, true);
}

void CContact::SortFields() {
  // A selection sort: fields of equal rank may change places once, and an entry read back from
  // the phone keeps its order. Ranks are fixed first, so the first number keeps rank 0 as it moves.
  const std::size_t count = GetChildCount();
  std::vector<int> ranks(count);
  bool firstNumber = true;
  for (std::size_t i = 0; i < count; ++i) {
    const int pit = GetChild(i)->GetPit();
    ranks[i] = firstNumber && IsNumberPit(pit) ? 0 : SortRank(pit);
    if (IsNumberPit(pit)) firstNumber = false;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    std::size_t lowest = i;
    for (std::size_t j = i + 1; j < count; ++j)
      if (ranks[j] < ranks[lowest]) lowest = j;
    if (lowest == i) continue;
    std::swap(ranks[i], ranks[lowest]);
    SwapChildren(i, lowest);
  }
}

void CContact::FillEntry(CTaskContext& ctx, IQclPhonebookEntry& entry, bool choose, std::size_t cut) {
  const int own = GetPit();
  for (LONG fields = 0;;) {
    if (FAILED(entry.GetFieldCount(&fields)) || (fields >= 1 && FAILED(entry.DeleteField(1)))) {
      ReportAdapterErrorOf(ctx, entry, own);
      break;
    }
    if (fields < 1) break;
  }
  const bool limited = ctx.HasTrait(kModelFewContactFields);
  int texts = 0;
  int numbers = 0;
  bool firstNumber = true;
  BSTR text;  // one buffer serves every text of the entry
  for (std::size_t i = 0; i < GetChildCount(); ++i) {
    auto* field = static_cast<CPropertyPhoneItem*>(GetChild(i));
    const int pit = field->GetPit();
    if (IsNeverWritten(pit)) continue;
    int reportedPit = pit;
    if (choose && !ChoosePit(ctx, pit, firstNumber, reportedPit)) continue;
    if (limited && IsLimitedText(pit) && ++texts > 1) continue;
    if (limited && IsNumberPit(pit) && ++numbers > 2) continue;
    const LONG type = FieldTypeOf(pit);
    HRESULT hr = S_OK;
    if (field->GetType() == VT_I4) {
      if (pit == PIT_CONTACT_GROUP_ID && !ctx.IsSupported(pit)) continue;
      hr = entry.AddField(type, BSTR(u""), field->GetLong());
    } else if (field->GetType() == VT_BSTR) {
      // The value's own text: a name is copied only as far as it is kept.
      field->GetStoredValue().VisitText([&](auto chars) {
        std::size_t count = chars.size();
        if (type == QCL_FIELD_NAME) {
          if constexpr (std::is_same_v<decltype(chars), std::u16string_view>)
            count = KeptNameLength(tsl::text::CutToLength(chars, kLongestNameAnyPhoneTakes), cut);
          else
            count -= std::min(cut, count);  // a short text of characters below U+0100: no pairs
        }
        text.Assign(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(count));
      });
      if (text.Empty()) continue;
      hr = entry.AddField(type, text, 0);
    } else {
      continue;
    }
    if (FAILED(hr)) {
      ReportAdapterErrorOf(ctx, entry, own);
      continue;
    }
    field->SetStatus(ITEM_WRITTEN);
    if (own == PIT_CONTACT) ctx.ReportProgress(reportedPit, 0);
  }
}

void CContact::WriteFields(CTaskContext& ctx, LONG memory, LONG storage, bool choose) {
  const int own = GetPit();
  Guarded(ctx, own, [&] {
    const tsl::com::ComPtr<IQclPhonebookService> phonebook = TaskService<IQclPhonebookService>(ctx);
    tsl::com::ComPtr<IQclPhonebookEntry> created;
    if (FAILED(phonebook->CreateEntry(&created))) {
      ReportAdapterErrorOf(ctx, *phonebook, own);
      return;
    }
    IQclPhonebookEntry& entry = Required(created);
    if (FAILED(entry.SetStorage(storage)) || FAILED(entry.SetMemory(memory))) {
      ReportAdapterErrorOf(ctx, entry, own);
      return;
    }
    SortFields();
    std::size_t longestName = 0;
    for (std::size_t i = 0; i < GetChildCount(); ++i) {
      const auto* field = static_cast<const CPropertyPhoneItem*>(GetChild(i));
      if (field->GetPit() == PIT_CONTACT_NAME && field->GetType() == VT_BSTR)
        field->GetStoredValue().VisitText([&](auto chars) { longestName = std::max(longestName, chars.size()); });
    }
    longestName = std::min(longestName, kLongestNameAnyPhoneTakes);
    // While the phone finds the name too long it is cut by one more character, each refusal
    // reported, until one is left. A name still refused after kCutOneByOne attempts is measured
    // by bisection instead, so that an endless name costs a few attempts, not one per character.
    LONG location = 0;
    for (std::size_t cut = 0; cut < kCutOneByOne; ++cut) {
      FillEntry(ctx, entry, choose, cut);
      if (SUCCEEDED(phonebook->WriteEntry(&location, &entry))) {
        SetStatus(ITEM_WRITTEN);
        return;
      }
      const LONG error = AdapterErrorOf(*phonebook);
      ctx.ReportAdapterError(error, own);
      if (error != QCL_ERROR_NAME_TOO_LONG || cut + 1 >= longestName) return;
    }
    // Lengths below `refused` are searched; `accepted` is the longest the phone took (0: none yet).
    // Every probe the phone takes is deleted again, and the longest is written at the end.
    std::size_t accepted = 0;
    std::size_t refused = longestName - kCutOneByOne + 1;
    while (accepted + 1 < refused) {
      const std::size_t length = accepted + (refused - accepted) / 2;
      ctx.CheckCancel();
      FillEntry(ctx, entry, choose, longestName - length);
      if (SUCCEEDED(phonebook->WriteEntry(&location, &entry))) {
        if (FAILED(phonebook->DeleteEntry(memory, storage, location))) {
          // The probe stays on the phone under the name it took: nothing is written twice.
          ReportAdapterErrorOf(ctx, *phonebook, own);
          SetStatus(ITEM_WRITTEN);
          return;
        }
        accepted = length;
        continue;
      }
      const LONG error = AdapterErrorOf(*phonebook);
      if (error != QCL_ERROR_NAME_TOO_LONG) {
        ctx.ReportAdapterError(error, own);
        return;
      }
      refused = length;
    }
    // The one report of the refusals the search met.
    ctx.ReportAdapterError(QCL_ERROR_NAME_TOO_LONG, own);
    if (accepted == 0) return;
    FillEntry(ctx, entry, choose, longestName - accepted);
    if (SUCCEEDED(phonebook->WriteEntry(&location, &entry))) {
      SetStatus(ITEM_WRITTEN);
    } else {
      ReportAdapterErrorOf(ctx, *phonebook, own);
    }
  });
}
