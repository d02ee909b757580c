// Saves and loads a calendar of N entries (meetings, calls, memos, birthdays and reminders of
// the second generation, and first-generation meetings, in turn) through CCsvFile: the load
// groups the entries by kind, which must stay linear in their number.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "items/CsvFile.h"
#include "items/Phone.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/TextFile.h"

namespace {

// The count is part of the name, so the save and load runs of one size share a file and different
// sizes never overwrite each other. Nothing here deletes it afterwards.
std::string BenchFile(int entries) {
  const char* dir = std::getenv("TSL_BENCH_DIR");
  const std::filesystem::path base = dir ? dir : std::filesystem::temp_directory_path();
  return (base / ("calendar-" + std::to_string(entries) + ".csv")).string();
}

// A newly built phone must already hold the group and the calendar inside it, because FillCalendar
// calls this before it adds anything.
CObjectPhoneItem& Calendar(CPhone& phone) {
  auto& group = static_cast<CObjectPhoneItem&>(*phone.FindChild(PIT_CALENDARGROUP));
  return static_cast<CObjectPhoneItem&>(*group.FindChild(PIT_CALENDAR));
}

void FillCalendar(CPhone& phone, int count) {
  // The last three members are field kinds filled through SetDouble, SetString and SetLong in that
  // order, so a new row must keep it.
  struct Kind {
    int pit, date, text, number;
  };
  static constexpr Kind kKinds[] = {
      {PIT_CLDR2_MEETING, PIT_CLDR2_MEETING_START_TIME, PIT_CLDR2_MEETING_SUBJECT, PIT_CLDR2_MEETING_ALARM_TIME},
      {PIT_CLDR2_CALLTO, PIT_CLDR2_CALLTO_CALL_DATE, PIT_CLDR2_CALLTO_NAME, PIT_CLDR2_CALLTO_RECURRENCE},
      {PIT_CLDR2_MEMO, PIT_CLDR2_MEMO_START_DATE, PIT_CLDR2_MEMO_MESSAGE, PIT_CLDR2_MEMO_PRIORITY},
      {PIT_CLDR2_BIRTHDAY, PIT_CLDR2_BIRTHDAY_BIRTHDAY, PIT_CLDR2_BIRTHDAY_NAME, PIT_CLDR2_BIRTHDAY_YEAR},
      {PIT_CLDR2_REMINDER, PIT_CLDR2_REMINDER_DATE, PIT_CLDR2_REMINDER_NOTE, PIT_CLDR2_REMINDER_ALARM_TYPE},
      {PIT_CLDR_MEETING, PIT_CLDR_MEETING_DATE, PIT_CLDR_MEETING_MESSAGE, PIT_CLDR_MEETING_RECURRENCE},
  };
  CObjectPhoneItem& calendar = Calendar(phone);
  for (int i = 0; i < count; ++i) {
    // Neighbouring entries differ in kind, so the load has to gather each kind from the whole
    // file. With 10000 entries the first four rows get 1667 each and the last two 1666.
    const Kind& kind = kKinds[i % std::size(kKinds)];
    auto& entry = static_cast<CObjectPhoneItem&>(*calendar.AddChild(kind.pit));
    // Each entry lies 1/24 after the one before: entry 36 gets 40001.5. The divisor must stay a
    // double, or 24 entries in a row would share one value.
    static_cast<CPropertyPhoneItem*>(entry.AddChild(kind.date))->SetDouble(40000.0 + i / 24.0, ITEM_READ, S_OK, -1);
    static_cast<CPropertyPhoneItem*>(entry.AddChild(kind.text))
        ->SetString(u"Entry " + Utf8ToUtf16(std::to_string(i)), ITEM_READ, S_OK, -1);
    static_cast<CPropertyPhoneItem*>(entry.AddChild(kind.number))->SetLong(i % 100, ITEM_READ, S_OK, -1);
  }
}

void SaveCalendar(CPhone& phone, const std::string& path) {
  CTextFile file(path.c_str(), CTextFile::modeCreate | CTextFile::modeWrite);
  CCsvFile csv(file, PIT_CALENDARGROUP, nullptr);
  phone.SaveToCsv(csv);
  // Closing counts towards the timed save, and the callers use the file only after it.
  file.Close();
}

int LoadCalendar(CPhone& phone, const std::string& path) {
  CTextFile file(path.c_str(), CTextFile::modeRead);
  CCsvFile csv(file, PIT_CALENDARGROUP, nullptr);
  phone.LoadFromCsv(csv);
  return static_cast<int>(Calendar(phone).GetChildCount());
}

void BM_SaveCalendar(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CPhone phone;
  FillCalendar(phone, count);
  const std::string path = BenchFile(count);
  for (auto _ : state) SaveCalendar(phone, path);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_LoadCalendar(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string path = BenchFile(count);
  {
    // The load writes its own input, so it does not depend on the save benchmark having run. The
    // scope frees this tree before timing starts.
    CPhone phone;
    FillCalendar(phone, count);
    SaveCalendar(phone, path);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto phone = std::make_unique<CPhone>();
    state.ResumeTiming();
    if (LoadCalendar(*phone, path) != count) state.SkipWithError("not every entry loaded");
    state.PauseTiming();
    // Freed by hand while the clock is stopped; left to the end of the loop body, the destructor
    // would run on the clock.
    phone.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
  state.SetItemsProcessed(state.iterations() * count);
}

// The tenfold step in size shows the growth: linear work takes about ten times as long, quadratic
// work about a hundred times.
BENCHMARK(BM_SaveCalendar)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCalendar)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
