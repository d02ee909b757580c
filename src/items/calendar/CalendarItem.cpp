/*
 * Holds what the calendar entry classes share: conversions of alarms, recurrence and years, and
 * the table-driven reading and writing of fields. A read queries the data object for one
 * interface, calls its getters and stores each value in a child. A write opens the data object,
 * wraps it in a Target with its interface and way of reporting, and sends the values through Put,
 * directly or by way of PutFor and PutUnchanged. The open functions must succeed before a Target
 * can be built.
 */
#include "items/calendar/CalendarItem.h"

#include <climits>
#include <cmath>

#include "items/Pits.h"
#include "items/QclCalls.h"
#include "platform/oledate.h"
#include "qcl/QclCalendar.h"

namespace {
// The base adds no fields of its own; derived classes supply their rows.
constexpr PropertyDescriptor kRows[] = {kEndOfMap};
}  // namespace

IMPLEMENT_PHONE_ITEM(CCalendarItem, CObjectPhoneItem, kRows)

using tsl::com::ComPtr;

void CCalendarItem::LoadFromCsv(CCsvFile& file) { LoadRecord(file); }

// This and the two fill functions do nothing by default, so a class overrides just the directions
// it supports.
void CCalendarItem::ReadEntryData(CTaskContext&, ComPtr<IUnknown>) {}

void CCalendarItem::FillCalendarItem(CTaskContext&, ComPtr<IQclCalendarItem>) {}

void CCalendarItem::FillIndexedEntry(CTaskContext&, ComPtr<IQclCalendarEntry>) {}

double CCalendarItem::AlarmDateFromMinutes(double start, int minutes) {
  // The factor is one day divided by 1440. The value -1 gets no special treatment, so callers must
  // filter it out first.
  return start - minutes * 0.0006944444444444445;
}

int CCalendarItem::MinutesBefore(double start, double alarm) {
  // Adding 0.5 before cutting off the fraction rounds a positive distance to the nearest minute,
  // so a date difference that comes out as 359.9999 still gives 360.
  const double minutes = std::trunc((start - alarm) * 1440 + 0.5);
  // Dates far apart in a file would overflow the int otherwise.
  if (std::isnan(minutes)) return 0;
  // The limits are tested before the cast, since converting a double that is out of range to int
  // is undefined.
  if (minutes >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (minutes <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(minutes);
}

// The inverse of RecurrenceHoursFromCode for the four listed pairs. Other hours give 0, so 48 does
// not survive a round trip.
int CCalendarItem::RecurrenceCodeFromHours(int hours) {
  switch (hours) {
    case 24: return 1;
    case 168: return 2;
    case 336: return 3;
    case 65535: return 4;
    default: return 0;
  }
}

int CCalendarItem::RecurrenceHoursFromCode(int code) {
  switch (code) {
    case 1: return 24;
    case 2: return 168;
    case 3: return 336;
    case 4: return 65535;
    default: return 0;
  }
}

// Replaces the year and keeps month, day and time. The date comes back unchanged if the year is
// outside 100 to 9999 or a conversion fails.
double CCalendarItem::WithYear(double date, int year) {
  tsl::platform::DateParts parts;
  if (year < 100 || year > 9999 || !tsl::platform::DateToParts(date, parts)) return date;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // 29 February becomes the 28th when the new year has no such day. 1900 divides by 100 but not by
  // 400, so it gives 28 February, while 2000 keeps the 29th.
  if (parts.month == 2 && parts.day == 29 && !leap) parts.day = 28;
  double rebuilt = date;
  if (!tsl::platform::PartsToDate(year, parts.month, parts.day, parts.hour, parts.minute, parts.second, rebuilt))
    return date;
  return rebuilt;
}

// Reads the listed fields through the legacy or the indexed interface, depending on the model.
// Fields not flagged for that model are skipped before anything is asked of the phone.
void CCalendarItem::ReadFirstGeneration(CTaskContext& ctx, IUnknown* data, const CalendarInterface& legacy,
                                        const CalendarInterface& indexed,
                                        std::span<const FirstGenerationField> fields) {
  const bool onLegacy = ctx.IsLegacyModel();
  const CalendarInterface& kind = onLegacy ? legacy : indexed;
  const ComPtr<IUnknown> fieldsOf = calendar::Query(data, kind);
  for (const FirstGenerationField& field : fields) {
    if (!(onLegacy ? field.legacy : field.indexed)) continue;
    // A refused interface fails the read of the whole entry, as the reader expects.
    if (!fieldsOf) _com_issue_error(E_POINTER);
    const CalendarField* accessor = kind.Find(field.pit);
    CalendarValue value;
    // A field that has no accessor or can't be read is reported, and the others are still read.
    if (accessor == nullptr || FAILED(accessor->get(*fieldsOf, value))) {
      ctx.ReportAdapterError(kFieldUnreadable, GetPit());
      continue;
    }
    if (auto* child = AddChildAs<CPropertyPhoneItem>(field.pit)) {
      calendar::StoreRead(*child, value);
      ctx.ReportProgress(field.pit, 0);
    }
  }
  SetStatus(ITEM_READ);
}

void CCalendarItem::ReadSecondGeneration(CTaskContext& ctx, IUnknown* data, const CalendarInterface& kind) {
  const ComPtr<IUnknown> fieldsOf = calendar::Query(data, kind);
  for (const CalendarField& field : kind.fields) {
    // Throws at the first field, before any child is added.
    if (!fieldsOf) _com_issue_error(E_POINTER);
    CalendarValue value;
    // The failure is reported under the field's PIT, not the entry's, and reading goes on.
    if (const HRESULT hr = field.get(*fieldsOf, value); FAILED(hr)) {
      ctx.ReportFailure(hr, field.pit);
      continue;
    }
    if (auto* child = AddChildAs<CPropertyPhoneItem>(field.pit)) {
      calendar::StoreRead(*child, value);
      ctx.MarkInMemory(field.pit);
    }
  }
  SetStatus(ITEM_READ);
}

// An empty optional means that GetData failed and was reported. A held null pointer means that the
// object refused the interface; nothing is reported for that here, and Put throws on it later.
std::optional<ComPtr<IUnknown>> CCalendarItem::OpenItem(CTaskContext& ctx, IQclCalendarItem& item,
                                                       const CalendarInterface& kind) {
  ComPtr<IUnknown> data;
  if (const HRESULT hr = item.GetData(&data); FAILED(hr)) {
    ctx.ReportFailure(hr, GetPit());
    return std::nullopt;
  }
  return calendar::Query(data.Get(), kind);
}

std::optional<ComPtr<IUnknown>> CCalendarItem::OpenIndexedEntry(CTaskContext& ctx, IQclCalendarEntry& entry, LONG type,
                                                               const CalendarInterface& kind, bool secondGeneration) {
  ComPtr<IUnknown> data;
  // The type is set first, and the data object is requested only if that succeeded.
  HRESULT hr = entry.SetType(type);
  if (SUCCEEDED(hr)) hr = entry.GetData(&data);
  if (FAILED(hr)) {
    if (secondGeneration)
      ctx.ReportAdapterError(kFieldUnreadable, GetPit());
    else
      ctx.ReportFailure(hr, GetPit());
    return std::nullopt;
  }
  return calendar::Query(data.Get(), kind);
}

// Returns true only if the setter succeeded. A PIT unknown to the interface gives false without a
// report, and this is tested before the null pointer, so E_POINTER arises only for a field that
// would really be written.
bool CCalendarItem::Put(CTaskContext& ctx, const Target& target, int fieldPit, const CalendarValue& value) {
  const CalendarField* field = target.kind.Find(fieldPit);
  if (field == nullptr) return false;
  if (target.data == nullptr) _com_issue_error(E_POINTER);
  const HRESULT hr = field->put(*target.data, value);
  if (SUCCEEDED(hr)) return true;
  switch (target.report) {
    case PutReport::None:
      break;
    case PutReport::Failure:
      ctx.ReportFailure(hr, GetPit());
      break;
    case PutReport::AdapterError:
      if (!ctx.services) _com_issue_error(E_POINTER);
      // The error is taken from the indexed calendar service, not from hr.
      ReportAdapterErrorOf(ctx, Required(ctx.services->Get<IQclIndexedCalendarService>()), GetPit());
      break;
  }
  return false;
}

bool CCalendarItem::PutFor(CTaskContext& ctx, const Target& target, int fieldPit, const CalendarValue& value,
                           CPropertyPhoneItem& child) {
  // The child counts as written only if the phone accepted the value.
  if (!Put(ctx, target, fieldPit, value)) return false;
  child.SetStatus(ITEM_WRITTEN);
  return true;
}

bool CCalendarItem::PutUnchanged(CTaskContext& ctx, const Target& target, CPropertyPhoneItem& child, int fieldPit) {
  // A negative fieldPit stands for the child's own PIT. The field is looked up first because its
  // vt decides how the child's value is converted.
  const CalendarField* field = target.kind.Find(fieldPit < 0 ? child.GetPit() : fieldPit);
  if (field == nullptr) return false;
  return PutFor(ctx, target, field->pit, calendar::ValueOf(child, field->vt), child);
}

void CCalendarItem::PutDefaults(CTaskContext& ctx, const Target& target, std::initializer_list<Default> defaults) {
  if (target.data == nullptr) return;
  // Same object and interface, but failures stay unreported: a default that is refused should not
  // show up as an error of the entry.
  const Target quiet{target.data, target.kind, PutReport::None};
  for (const Default& d : defaults) Put(ctx, quiet, d.pit, d.value);
}

// Works only for children whose PITs are those of the interface itself, as nothing is mapped or
// converted between units.
void CCalendarItem::FillSecondGenerationItem(CTaskContext& ctx, IQclCalendarItem& item, const CalendarInterface& kind) {
  const std::optional<ComPtr<IUnknown>> data = OpenItem(ctx, item, kind);
  if (!data) return;
  const Target target{data->Get(), kind, PutReport::Failure};
  ForEachValue(ctx, [&](CPropertyPhoneItem& child) {
    if (ctx.IsChosen(child.GetPit())) PutUnchanged(ctx, target, child);
  });
  SetStatus(ITEM_WRITTEN);
}
