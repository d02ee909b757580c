// Saves and loads a phonebook of N contacts with five fields each through CCsvFile, reporting
// bytes per second. The file of the largest save stays in TSL_BENCH_DIR (default: the temporary
// directory) as phonebook-<N>.csv; BM_IconvSameFile times a plain UTF-16 conversion of the same
// bytes (iconv -f UTF-16LE -t UTF-8) in the same run, as the yardstick for the two above.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "items/CsvFile.h"
#include "items/Phone.h"
#include "items/PropertyPhoneItem.h"
#include "items/TextFile.h"

namespace {

std::string BenchFile(int contacts) {
  const char* dir = std::getenv("TSL_BENCH_DIR");
  const std::filesystem::path base = dir ? dir : std::filesystem::temp_directory_path();
  return (base / ("phonebook-" + std::to_string(contacts) + ".csv")).string();
}

CObjectPhoneItem& Contacts(CPhone& phone) {
  auto& phonebook = static_cast<CObjectPhoneItem&>(*phone.FindChild(PIT_PHONEBOOK));
  return static_cast<CObjectPhoneItem&>(*phonebook.FindChild(PIT_PHONEBOOK_CONTACTS));
}

void FillPhonebook(CPhone& phone, int count) {
  CObjectPhoneItem& contacts = Contacts(phone);
  for (int i = 0; i < count; ++i) {
    auto& contact = static_cast<CObjectPhoneItem&>(*contacts.AddChild(PIT_CONTACT));
    const std::u16string n = Utf8ToUtf16(std::to_string(i));
    const std::pair<int, std::u16string> fields[] = {
        {PIT_CONTACT_NAME, u"Contact Name " + n},
        {PIT_CONTACT_STANDARD_NUMBER, u"+3580" + n},
        {PIT_CONTACT_MOBILE_NUMBER, u"+35840" + n},
        {PIT_CONTACT_EMAIL_ADDRESS, u"contact" + n + u"@example.com"},
        {PIT_CONTACT_NOTE, u"Met at the fair\nline two " + n},
    };
    for (const auto& [pit, text] : fields)
      static_cast<CPropertyPhoneItem*>(contact.AddChild(pit))->SetString(text, ITEM_READ, S_OK, -1);
  }
}

void SavePhonebook(CPhone& phone, const std::string& path) {
  CTextFile file(path.c_str(), CTextFile::modeCreate | CTextFile::modeWrite);
  CCsvFile csv(file, PIT_PHONEBOOK, nullptr);
  phone.SaveToCsv(csv);
  file.Close();
}

// The engine's load of a phonebook backup: the tree's own loaders from the root down.
int LoadPhonebook(CPhone& phone, const std::string& path) {
  CTextFile file(path.c_str(), CTextFile::modeRead);
  CCsvFile csv(file, PIT_PHONEBOOK, nullptr);
  phone.LoadFromCsv(csv);
  return csv.GetObjectLinesRead();
}

void BM_SavePhonebook(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CPhone phone;
  FillPhonebook(phone, count);
  const std::string path = BenchFile(count);
  for (auto _ : state) SavePhonebook(phone, path);
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.SetLabel(path);
}

void BM_LoadPhonebook(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string path = BenchFile(count);
  {
    CPhone phone;
    FillPhonebook(phone, count);
    SavePhonebook(phone, path);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto phone = std::make_unique<CPhone>();
    state.ResumeTiming();
    if (LoadPhonebook(*phone, path) != count) state.SkipWithError("not every contact loaded");
    // Freeing the memory tree is not part of the load.
    state.PauseTiming();
    phone.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
  state.SetLabel(path);
}

// The same file through iconv, as the yardstick of plain UTF-16 decoding (a process start included).
void BM_IconvSameFile(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string path = BenchFile(count);
  {
    CPhone phone;
    FillPhonebook(phone, count);
    SavePhonebook(phone, path);
  }
  const std::string command = "iconv -f UTF-16LE -t UTF-8 '" + path + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("iconv is not available");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

BENCHMARK(BM_SavePhonebook)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPhonebook)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvSameFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
