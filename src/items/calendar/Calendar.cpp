#include "items/calendar/Calendar.h"

#include <algorithm>
#include <array>
#include <optional>

#include "taskapi/TaskContext.h"
#include "items/Pits.h"
#include "items/calendar/CalendarBirthday.h"
#include "items/calendar/CalendarBirthday2.h"
#include "items/calendar/CalendarCallTo.h"
#include "items/calendar/CalendarCallTo2.h"
#include "items/calendar/CalendarItem.h"
#include "items/calendar/CalendarMeeting.h"
#include "items/calendar/CalendarMeeting2.h"
#include "items/calendar/CalendarMessage.h"
#include "items/calendar/CalendarMessage2.h"
#include "items/calendar/CalendarReminder2.h"
#include "items/QclCalls.h"
#include "platform/com.h"
#include "platform/comerror.h"
#include "platform/safearray.h"
#include "qcl/QclCalendar.h"
#include "qcl/QclIdentity.h"

namespace {
// The two generations share their names: "calendar_meeting" stands for both PIT_CLDR_MEETING and
// PIT_CLDR2_MEETING, so only the PIT tells them apart. The reminder exists in the second
// generation alone.
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_CLDR_MEETING, "calendar_meeting", CCalendarMeeting, 0, kUnlimited),
    OBJECT_ROW(PIT_CLDR_MESSAGE, "calendar_message", CCalendarMessage, 0, kUnlimited),
    OBJECT_ROW(PIT_CLDR_CALLTO, "calendar_callto", CCalendarCallTo, 0, kUnlimited),
    OBJECT_ROW(PIT_CLDR_BIRTHDAY, "calendar_birthday", CCalendarBirthday, 0, kUnlimited),
    OBJECT_ROW(PIT_CLDR2_MEETING, "calendar_meeting", CCalendarMeeting2, 0, kUnlimited),
    OBJECT_ROW(PIT_CLDR2_MEMO, "calendar_message", CCalendarMessage2, 0, kUnlimited),
    OBJECT_ROW(PIT_CLDR2_CALLTO, "calendar_callto", CCalendarCallTo2, 0, kUnlimited),
    OBJECT_ROW(PIT_CLDR2_BIRTHDAY, "calendar_birthday", CCalendarBirthday2, 0, kUnlimited),
    OBJECT_ROW(PIT_CLDR2_REMINDER, "calendar_reminder", CCalendarReminder2, 0, kUnlimited),
    kEndOfMap,
};

using tsl::com::ComPtr;

// The engine's "Phone item could not be converted to Engine item.": an entry of no kind the
// calendar knows, or of a kind the phone's calendar cannot take.
constexpr HRESULT kNoEngineItem = static_cast<HRESULT>(0x80040072u);

// The calendar service's kinds, in the order they are read and erased.
constexpr std::array<LONG, 5> kServiceTypes = {QCL_CAL_MEETING, QCL_CAL_CALL, QCL_CAL_BIRTHDAY, QCL_CAL_MEMO,
                                               QCL_CAL_REMINDER};

// The locations of a list a calendar service handed out; the VARIANT is cleared. Anything but
// an array of 16- or 32-bit numbers holds no location.
std::vector<LONG> TakeLocations(VARIANT& list) {
  std::vector<LONG> locations;
  SAFEARRAY* array = list.parray.get();
  // Taking VT_ARRAY out leaves the element type: 0x2003, an array of 32-bit numbers, becomes 3,
  // which is VT_I4.
  const VARTYPE element = static_cast<VARTYPE>(list.vt & ~VT_ARRAY);
  void* raw = nullptr;
  if ((list.vt & VT_ARRAY) && array && (element == VT_I2 || element == VT_I4) &&
      SUCCEEDED(SafeArrayAccessData(array, &raw))) {
    const ULONG count = array->Count();
    locations.reserve(count);
    for (ULONG i = 0; i < count; ++i) {
      locations.push_back(element == VT_I2 ? static_cast<const SHORT*>(raw)[i] : static_cast<const LONG*>(raw)[i]);
    }
    // The access holds a lock on the array, and a locked array cannot be destroyed, so it has to
    // be released before VariantClear.
    SafeArrayUnaccessData(array);
  }
  // This runs for a VARIANT of any type, also one that gave no location, so callers must not clear
  // the list again.
  VariantClear(&list);
  return locations;
}

// The indexed calendar's locations, taken once; nullopt, after a report, when it cannot list them.
std::optional<std::vector<LONG>> IndexedLocations(CTaskContext& ctx, IQclIndexedCalendarService& service, int pit) {
  VARIANT list;
  if (FAILED(service.GetLocations(&list))) {
    ReportAdapterErrorOf(ctx, service, pit);
    // Kept apart from an empty list: a calendar without entries is read successfully and gets its
    // status, while nullopt makes the caller stop before that.
    return std::nullopt;
  }
  return TakeLocations(list);
}

}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendar, CObjectPhoneItem, kRows)

void CCalendar::LoadFromCsv(CCsvFile& file) {
  // Entries of one kind after another, the older kinds first.
  static constexpr CsvRecordKind kKinds[] = {{PIT_CLDR_MEETING},  {PIT_CLDR_CALLTO},   {PIT_CLDR_MESSAGE},
                                             {PIT_CLDR_BIRTHDAY}, {PIT_CLDR2_MEETING}, {PIT_CLDR2_CALLTO},
                                             {PIT_CLDR2_MEMO},    {PIT_CLDR2_BIRTHDAY}, {PIT_CLDR2_REMINDER}};
  LoadCollection(file, false, kKinds);
}

// Two sets of codes lead to the same four kinds: 1 and QCL_ICAL_CALL both give PIT_CLDR_CALLTO.
// The result is a first-generation PIT, and no code leads to a reminder. Legacy entries are
// translated here too.
int CCalendar::PitFromIndexedType(LONG type) {
  switch (type) {
    case 0: case QCL_ICAL_MEETING: return PIT_CLDR_MEETING;
    case 1: case QCL_ICAL_CALL: return PIT_CLDR_CALLTO;
    case 2: case QCL_ICAL_MEMO: return PIT_CLDR_MESSAGE;
    case 3: case QCL_ICAL_BIRTHDAY: return PIT_CLDR_BIRTHDAY;
    default: return -1;
  }
}

// Gives second-generation PITs only, so entries read through the service become children of the
// newer classes.
int CCalendar::PitFromServiceType(LONG type) {
  switch (type) {
    case QCL_CAL_MEETING: return PIT_CLDR2_MEETING;
    case QCL_CAL_CALL: return PIT_CLDR2_CALLTO;
    case QCL_CAL_MEMO: return PIT_CLDR2_MEMO;
    case QCL_CAL_BIRTHDAY: return PIT_CLDR2_BIRTHDAY;
    case QCL_CAL_REMINDER: return PIT_CLDR2_REMINDER;
    default: return -1;
  }
}

// Takes both generations, so that entries read from an older phone can be written through the
// service. The way back is not the same: PIT_CLDR_MESSAGE gives QCL_CAL_MEMO, which
// PitFromServiceType turns into PIT_CLDR2_MEMO.
LONG CCalendar::ServiceTypeFromPit(int pit) {
  switch (pit) {
    case PIT_CLDR_MEETING: case PIT_CLDR2_MEETING: return QCL_CAL_MEETING;
    case PIT_CLDR_CALLTO: case PIT_CLDR2_CALLTO: return QCL_CAL_CALL;
    case PIT_CLDR_MESSAGE: case PIT_CLDR2_MEMO: return QCL_CAL_MEMO;
    case PIT_CLDR_BIRTHDAY: case PIT_CLDR2_BIRTHDAY: return QCL_CAL_BIRTHDAY;
    case PIT_CLDR2_REMINDER: return QCL_CAL_REMINDER;
    default: return -1;
  }
}

bool CCalendar::IsCalendarChosen(CTaskContext& ctx) {
  // Support is asked first: without a calendar on the phone, no selection counts. After that, a
  // single selected kind is enough.
  if (!ctx.IsSupported(PIT_CALENDAR)) return false;
  // The first PIT of each kind stands for it (both generations share their engine items).
  for (const int pit : {PIT_CLDR_MEETING, PIT_CLDR_CALLTO, PIT_CLDR_BIRTHDAY, PIT_CLDR_MESSAGE, PIT_CLDR2_REMINDER}) {
    if (ctx.IsSelected(pit)) return true;
  }
  return false;
}

CCalendar::Path CCalendar::ChooseCalendarPath(CTaskContext& ctx) {
  // The legacy test comes first, so a legacy model takes the legacy path whatever UsesQclCalendar
  // answers.
  if (ctx.IsLegacyModel()) return Path::Legacy;
  return ctx.UsesQclCalendar() ? Path::Service : Path::Indexed;
}

bool CCalendar::SkipsUnknownKind(CTaskContext& ctx, int pit) {
  if (pit != -1) return false;
  if (!unknownKindReported) {
    unknownKindReported = true;
    ctx.ReportFailure(kNoEngineItem, GetPit());
  }
  return true;
}

// ---- counting ----

bool CCalendar::IsLegacyCalendarReadable(CTaskContext& ctx) {
  // A missing capability interface fails the first call with E_POINTER, reported as any other.
  return Guarded(ctx, GetPit(), false, [&] {
    const ComPtr<IQclCapabilities> capabilities = TaskService<IQclIdentityService>(ctx).As<IQclCapabilities>();
    IQclCapabilities& answers = Required(capabilities);
    SHORT flag = 0;
    if (FAILED(answers.QueryCapability(QCL_CAPABILITY_LEGACY_CALENDAR, &flag))) {
      ReportAdapterErrorOf(ctx, answers, GetPit());
      return false;
    }
    // Any value but zero counts as yes, not just VARIANT_TRUE.
    return flag != 0;
  });
}

int CCalendar::CountEntriesOnPhone(CTaskContext& ctx) {
  int count = 0;
  Guarded(ctx, GetPit(), [&] {
    // Two ways are enough here, because both callers deal with the legacy path before they call.
    if (ctx.UsesQclCalendar()) {
      const ComPtr<IQclCalendarService> calendar = TaskService<IQclCalendarService>(ctx);
      IQclCalendarService& service = Required(calendar);
      // All five kinds count, selected or not; the read that follows reports what fails here.
      for (const LONG type : {QCL_CAL_MEETING, QCL_CAL_MEMO, QCL_CAL_CALL, QCL_CAL_BIRTHDAY, QCL_CAL_REMINDER}) {
        VARIANT list;
        if (FAILED(service.GetLocations(type, &list))) {
          // What was counted so far is dropped, so a failure never leaves a partial total: four
          // meetings followed by a failed memo list give 0.
          count = 0;
          return;
        }
        // The addition is capped at the room left in an int: with the count 5 below 0x7FFFFFFF, a
        // list of 9 locations adds only 5.
        count += static_cast<int>(std::min<std::size_t>(TakeLocations(list).size(), 0x7FFFFFFF - count));
      }
      return;
    }
    const ComPtr<IQclIndexedCalendarService> indexed = TaskService<IQclIndexedCalendarService>(ctx);
    IQclIndexedCalendarService& service = Required(indexed);
    SHORT stored = 0;
    if (FAILED(service.GetCount(0.0, &stored))) {
      ReportAdapterErrorOf(ctx, service, GetPit());
      return;
    }
    // The service answers with a signed 16-bit number; a negative one counts as no entries.
    count = std::max<int>(stored, 0);
  });
  return count;
}

int CCalendar::CountSelectedEntries(CTaskContext& ctx) {
  int count = 0;
  for (std::size_t i = 0; i < GetChildCount(); ++i) {
    const CPhoneItem* child = GetChild(i);
    if (child->IsKindOf(RUNTIME_CLASS(CCalendarItem)) && ctx.IsSelected(child->GetPit())) ++count;
  }
  return count;
}

// An erase is one unit however many entries it removes: 12 entries give 1 and none give 0.
// EraseIndexed and EraseService match this by reporting a single unit at their end.
void CCalendar::CountEraseWork(CTaskContext& ctx) {
  if (!IsCalendarChosen(ctx)) return;
  if (ChooseCalendarPath(ctx) == Path::Legacy) {
    ctx.AddToProgressTotal(0);
    return;
  }
  ctx.AddToProgressTotal(CountEntriesOnPhone(ctx) > 0 ? 1 : 0);
}

// The legacy calendar counts as one unit if it can be read at all. The other paths count one unit
// for each entry on the phone, including those of kinds that are not selected.
void CCalendar::CountReadWork(CTaskContext& ctx) {
  if (!IsCalendarChosen(ctx)) return;
  if (ChooseCalendarPath(ctx) == Path::Legacy) {
    if (IsLegacyCalendarReadable(ctx)) ctx.AddToProgressTotal(1);
    return;
  }
  ctx.AddToProgressTotal(CountEntriesOnPhone(ctx));
}

void CCalendar::CountWriteWork(CTaskContext& ctx) {
  if (!ctx.IsSupported(PIT_CALENDAR)) return;
  // Five selected entries make a total of 6: one unit each, and one that the erase inside
  // WriteToPhone reports. No selected entry makes a total of 0.
  const int entries = CountSelectedEntries(ctx);
  ctx.AddToProgressTotal(entries);
  if (entries > 0) ctx.AddToProgressTotal(1);  // the erase before the write
}

// ---- reading ----

void CCalendar::ReadFromPhone(CTaskContext& ctx) {
  if (!IsCalendarChosen(ctx)) return;
  unknownKindReported = false;
  switch (ChooseCalendarPath(ctx)) {
    case Path::Legacy: ReadLegacy(ctx); break;
    case Path::Service: ReadService(ctx); break;
    case Path::Indexed: ReadIndexed(ctx); break;
  }
}

// Serves the legacy and the indexed read, which both hand out IQclCalendarEntry objects. It
// reports no failure itself: the adapter error is fetched from the service, which only the caller
// holds. AddEntryFromService has an HRESULT and does its own reporting.
bool CCalendar::AddEntryFromIndexed(CTaskContext& ctx, IQclCalendarEntry& entry, int& pit) {
  ComPtr<IUnknown> data;
  LONG type = QCL_CALENDAR_NO_TYPE;
  pit = -1;
  if (FAILED(entry.GetData(&data)) || FAILED(entry.GetType(&type))) return false;
  pit = PitFromIndexedType(type);
  if (!AddEntry(ctx, pit, std::move(data))) return false;
  // An entry that was skipped is still a success, but it brings no progress.
  if (pit != -1 && ctx.IsSelected(pit)) ctx.ReportProgress(pit, 1);
  return true;
}

bool CCalendar::AddEntryFromService(CTaskContext& ctx, IQclCalendarItem& item, int& pit) {
  ComPtr<IUnknown> data;
  LONG type = QCL_CALENDAR_NO_TYPE;
  pit = -1;
  HRESULT hr = item.GetData(&data);
  // The type is asked for only after the data was had, so hr keeps the first failure for the
  // report.
  if (SUCCEEDED(hr)) hr = item.GetType(&type);
  if (FAILED(hr)) {
    ctx.ReportFailure(hr, GetPit());
    return false;
  }
  pit = PitFromServiceType(type);
  return AddEntry(ctx, pit, std::move(data));
}

bool CCalendar::AddEntry(CTaskContext& ctx, int pit, ComPtr<IUnknown> data) {
  // Skipping is a success, because the legacy and indexed loops stop at false and would lose the
  // entries that follow. The unknown kind is tested first, so IsSelected is never asked about -1.
  if (SkipsUnknownKind(ctx, pit) || !ctx.IsSelected(pit)) return true;
  // The base class is enough here: for PIT_CLDR_BIRTHDAY, say, kRows names CCalendarBirthday,
  // whose ReadEntryData knows the fields of a birthday.
  auto* child = AddChildAs<CCalendarItem>(pit);
  if (child == nullptr) return false;
  child->ReadEntryData(ctx, std::move(data));
  ctx.MarkInMemory(pit);
  return true;
}

void CCalendar::ReadLegacy(CTaskContext& ctx) {
  if (!IsLegacyCalendarReadable(ctx)) return;
  bool tookOver = false, aborted = false;
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclLegacyCalendarService> service = TaskService<IQclLegacyCalendarService>(ctx);
    // Locations are tried one after another from 1, and the upper bound is itself a location.
    for (LONG location = 1; location <= QCL_LEGACY_CALENDAR_LOCATIONS; ++location) {
      ComPtr<IQclCalendarEntry> entry;
      if (FAILED(service->ReadEntry(location, &entry))) {
        const LONG error = AdapterErrorOf(*service);
        // The first empty location ends the scan.
        if (error == QCL_ERROR_CALENDAR_EMPTY || error == QCL_ERROR_CALENDAR_NONE) break;
        ctx.ReportAdapterError(error, GetPit());
        // This way out skips both the status and the closing progress. An entry whose data or type
        // cannot be had only leaves the loop, so the entries before it still count as read.
        aborted = true;
        return;
      }
      int pit = -1;
      if (!AddEntryFromIndexed(ctx, Required(entry), pit)) {
        ctx.ReportAdapterError(AdapterErrorOf(*service), GetPit());
        break;
      }
      if (!tookOver && pit != -1) ctx.ReportProgress(pit, 0);
      // Set for skipped entries as well: it says that the phone gave an entry, not that a child
      // was added.
      tookOver = true;
      service->EntryDone();
    }
    SetStatus(ITEM_READ);
  });
  if (tookOver && !aborted) ctx.ReportProgress(GetPit(), 1);
}

void CCalendar::ReadIndexed(CTaskContext& ctx) {
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclIndexedCalendarService> service = TaskService<IQclIndexedCalendarService>(ctx);
    const std::optional<std::vector<LONG>> locations = IndexedLocations(ctx, *service, GetPit());
    if (!locations) return;
    for (const LONG location : *locations) {
      ComPtr<IQclCalendarEntry> entry;
      if (FAILED(service->ReadEntry(location, &entry))) {
        ctx.ReportAdapterError(AdapterErrorOf(*service), GetPit());
        // A location that cannot be read ends the operation without ITEM_READ, whereas the break
        // further down still reaches SetStatus.
        return;
      }
      int pit = -1;
      if (!AddEntryFromIndexed(ctx, Required(entry), pit)) {
        ctx.ReportAdapterError(AdapterErrorOf(*service), GetPit());
        break;
      }
    }
    SetStatus(ITEM_READ);
  });
}

void CCalendar::ReadService(CTaskContext& ctx) {
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclCalendarService> service = TaskService<IQclCalendarService>(ctx);
    for (const LONG type : kServiceTypes) {
      // Selection is tested per kind before the phone is asked, so an unselected kind costs no
      // list and no entry reads.
      if (!ctx.IsSelected(PitFromServiceType(type))) continue;
      VARIANT list;
      // A kind that cannot be listed is reported; the other kinds are still read.
      if (const HRESULT hr = service->GetLocations(type, &list); FAILED(hr)) {
        ctx.ReportFailure(hr, GetPit());
        continue;
      }
      for (const LONG location : TakeLocations(list)) {
        // Negative locations are passed over without a report; 0 is taken as a location.
        if (location < 0) continue;
        ComPtr<IQclCalendarItem> item;
        if (const HRESULT hr = service->GetItem(location, &item); FAILED(hr)) {
          ctx.ReportFailure(hr, GetPit());
          // A failed entry costs only itself here; the rest of the list is still read.
          continue;
        }
        int pit = -1;
        // AddEntryFromService has already reported its own failure. It also returns true for an
        // entry of unknown kind, which is why -1 is tested before progress is reported.
        if (AddEntryFromService(ctx, Required(item), pit) && pit != -1) ctx.ReportProgress(pit, 1);
      }
    }
    SetStatus(ITEM_READ);
  });
}

// ---- erasing ----

void CCalendar::EraseFromPhone(CTaskContext& ctx) {
  if (!IsCalendarChosen(ctx)) return;
  unknownKindReported = false;
  clearedKinds.clear();
  switch (ChooseCalendarPath(ctx)) {
    case Path::Legacy: break;
    case Path::Service: EraseService(ctx); break;
    case Path::Indexed: EraseIndexed(ctx); break;
  }
}

void CCalendar::EraseIndexed(CTaskContext& ctx) {
  bool erased = false;
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclIndexedCalendarService> service = TaskService<IQclIndexedCalendarService>(ctx);
    // The list is taken once, before anything is deleted.
    const std::optional<std::vector<LONG>> locations = IndexedLocations(ctx, *service, GetPit());
    if (!locations) return;
    for (const LONG location : *locations) {
      ComPtr<IQclCalendarEntry> entry;
      ComPtr<IUnknown> data;
      LONG type = QCL_CALENDAR_NO_TYPE;
      // The list gives locations without kinds, so each entry has to be opened to learn its type
      // before it may be deleted.
      if (FAILED(service->ReadEntry(location, &entry)) || !entry || FAILED(entry->GetData(&data)) ||
          FAILED(entry->GetType(&type))) {
        ctx.ReportAdapterError(AdapterErrorOf(*service), GetPit());
        // An entry that cannot be read ends the erase, while a failed deletion below only passes
        // on to the next location.
        break;
      }
      const int pit = PitFromIndexedType(type);
      // Entries of kinds that are not chosen stay on the phone: with only meetings chosen, a call
      // is opened, passed over and kept.
      if (SkipsUnknownKind(ctx, pit) || !ctx.IsChosen(pit)) continue;
      if (FAILED(service->DeleteEntry(1, location))) {
        ctx.ReportAdapterError(AdapterErrorOf(*service), GetPit());
        continue;
      }
      erased = true;
    }
  });
  if (erased) ctx.ReportProgress(GetPit(), 1);
}

void CCalendar::EraseService(CTaskContext& ctx) {
  bool erased = false;
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclCalendarService> service = TaskService<IQclCalendarService>(ctx);
    for (const LONG type : kServiceTypes) {
      const int pit = PitFromServiceType(type);
      if (!ctx.IsChosen(pit)) continue;
      // The entries that stay would be doubled by the write that follows: it must be heard.
      if (const HRESULT hr = service->DeleteAll(type); FAILED(hr)) {
        ctx.ReportFailure(hr, GetPit());
        continue;
      }
      clearedKinds.push_back(type);
      erased = true;
    }
  });
  if (erased) ctx.ReportProgress(GetPit(), 1);
}

// ---- writing ----

void CCalendar::WriteToPhone(CTaskContext& ctx) {
  if (!IsCalendarChosen(ctx)) return;
  // The erase comes first so that the chosen kinds are replaced and not doubled. It runs even when
  // memory holds no entry to write, because WriteIndexed and WriteService look at that only
  // afterwards.
  EraseFromPhone(ctx);
  switch (ChooseCalendarPath(ctx)) {
    case Path::Legacy: break;
    case Path::Service: WriteService(ctx); break;
    case Path::Indexed: WriteIndexed(ctx); break;
  }
}

std::vector<CCalendarItem*> CCalendar::EntriesToWrite(CTaskContext& ctx) {
  std::vector<CCalendarItem*> entries;
  for (std::size_t i = 0; i < GetChildCount(); ++i) {
    CPhoneItem* child = GetChild(i);
    // This check is what makes the static_cast below valid; children that are not calendar entries
    // are left out.
    if (!child->IsKindOf(RUNTIME_CLASS(CCalendarItem))) continue;
    if (ctx.IsChosen(child->GetPit()))
      entries.push_back(static_cast<CCalendarItem*>(child));
  }
  return entries;
}

void CCalendar::WriteIndexed(CTaskContext& ctx) {
  // With nothing selected in memory, the service is not opened and the status stays as it was.
  if (CountSelectedEntries(ctx) == 0) return;
  ctx.ReportProgress(GetPit(), 0);
  bool reminderReported = false;
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclIndexedCalendarService> service = TaskService<IQclIndexedCalendarService>(ctx);
    for (CCalendarItem* child : EntriesToWrite(ctx)) {
      const int pit = child->GetPit();
      // The indexed calendar has no reminders: storing one would leave a blank entry of no type.
      if (pit == PIT_CLDR2_REMINDER) {
        // Three reminders give one report but three progress units: exchange returns false only
        // the first time.
        if (!std::exchange(reminderReported, true)) ctx.ReportFailure(kNoEngineItem, pit);
        ctx.ReportProgress(pit, 1);
        continue;
      }
      ComPtr<IQclCalendarEntry> entry;
      if (FAILED(service->CreateEntry(&entry)) || !entry) {
        ctx.ReportAdapterError(AdapterErrorOf(*service), GetPit());
        // A failed entry still uses up its unit, since CountWriteWork counted it.
        ctx.ReportProgress(pit, 1);
        continue;
      }
      child->FillIndexedEntry(ctx, entry);
      // Only receives what the service hands back; nothing here reads it afterwards.
      SHORT location = 0;
      if (FAILED(service->WriteEntry(entry.Get(), &location)))
        ctx.ReportAdapterError(AdapterErrorOf(*service), GetPit());
      ctx.ReportProgress(pit, 1);
    }
    SetStatus(ITEM_WRITTEN);
  });
}

void CCalendar::WriteService(CTaskContext& ctx) {
  if (CountSelectedEntries(ctx) == 0) return;
  ctx.ReportProgress(GetPit(), 0);
  Guarded(ctx, GetPit(), [&] {
    const ComPtr<IQclCalendarService> service = TaskService<IQclCalendarService>(ctx);
    // The class is looked up once: a lookup per entry would read the registry per entry.
    CLSID itemClass{};
    ComPtr<IClassFactory> factory;
    HRESULT found = CLSIDFromProgID(kQclCalendarItemProgId, &itemClass);
    if (SUCCEEDED(found))
      found = CoGetClassObject(itemClass, CLSCTX_ALL, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    for (CCalendarItem* child : EntriesToWrite(ctx)) {
      const int pit = child->GetPit();
      // A kind whose old entries are still there is left alone: added, each would stand twice.
      // The erase has already reported it.
      if (std::find(clearedKinds.begin(), clearedKinds.end(), ServiceTypeFromPit(pit)) == clearedKinds.end()) {
        ctx.ReportProgress(pit, 1);
        continue;
      }
      ComPtr<IQclCalendarItem> item;
      HRESULT hr = FAILED(found) ? found
                                 : factory->CreateInstance(nullptr, IID_IQclCalendarItem, reinterpret_cast<void**>(&item));
      if (SUCCEEDED(hr) && !item) hr = E_POINTER;
      if (FAILED(hr)) {
        ctx.ReportFailure(hr, GetPit());
        ctx.ReportProgress(pit, 1);
        continue;
      }
      // One entry the phone would not type is lost, not the rest: the erase has already run.
      if (hr = item->SetType(ServiceTypeFromPit(pit)); FAILED(hr)) {
        ctx.ReportFailure(hr, GetPit());
        ctx.ReportProgress(pit, 1);
        continue;
      }
      child->FillCalendarItem(ctx, item);
      LONG location = 0;
      if (hr = service->AddItem(item.Get(), &location); FAILED(hr)) ctx.ReportFailure(hr, GetPit());
      ctx.ReportProgress(pit, 1);
    }
    SetStatus(ITEM_WRITTEN);
  });
}
