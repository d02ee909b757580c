// Saves and loads a message area of N messages spread over the five lists and two own folders
// through CCsvFile: the load takes the lists kind after kind, which must stay linear in their
// number.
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
#include "items/messages/Message.h"
#include "items/messages/MsgFolder.h"

namespace {

std::string BenchFile(int messages) {
  const char* dir = std::getenv("TSL_BENCH_DIR");
  const std::filesystem::path base = dir ? dir : std::filesystem::temp_directory_path();
  return (base / ("messages-" + std::to_string(messages) + ".csv")).string();
}

// Messages and own folders are both direct children of this node, which is why LoadMessages counts
// more than the messages alone.
CObjectPhoneItem& Area(CPhone& phone) { return static_cast<CObjectPhoneItem&>(*phone.FindChild(PIT_MESSAGES)); }

void FillMessages(CPhone& phone, int count) {
  static constexpr int kLists[] = {PIT_MESSAGE_INBOX, PIT_MESSAGE_OUTBOX, PIT_MESSAGE_ARCHIVE, PIT_MESSAGE_TEMPLATE,
                                   PIT_MESSAGE_OWNFOLDER};
  CObjectPhoneItem& area = Area(phone);
  // The numbers must match the folder ids given to own-folder messages below, 6 and 7.
  for (int number : {6, 7}) {
    auto& folder = static_cast<CMsgFolder&>(*area.AddChild(PIT_FOLDER_OWNFOLDER));
    folder.SetFolderId(number);
    folder.SetFolderName(BSTR(u"Folder " + Utf8ToUtf16(std::to_string(number))));
  }
  for (int i = 0; i < count; ++i) {
    // The five lists take turns, so 10000 messages give 2000 to each and no list lies in one run.
    const int pit = kLists[i % std::size(kLists)];
    auto& message = static_cast<CMessage&>(*area.AddChild(pit));
    // Own-folder messages are those with i % 5 == 4, and their i alternates between even and odd:
    // message 4 goes to folder 6, message 9 to folder 7, message 14 to folder 6 again. The rest
    // get ids 2 to 5.
    message.SetFolderId(pit == PIT_MESSAGE_OWNFOLDER ? 6 + i % 2 : 2 + i % 4);
    message.SetMemory(2);
    // Parity also picks the own folder, so folder 6 gets only type 0 and folder 7 only type 2.
    message.SetMessageType(i % 2 == 0 ? 0 : 2);
    static_cast<CPropertyPhoneItem*>(message.AddChild(PIT_MESSAGE_MESSAGE))
        ->SetString(u"Message " + Utf8ToUtf16(std::to_string(i)), ITEM_READ, S_OK, -1);
  }
}

void SaveMessages(CPhone& phone, const std::string& path) {
  CTextFile file(path.c_str(), CTextFile::modeCreate | CTextFile::modeWrite);
  CCsvFile csv(file, PIT_MESSAGES, nullptr);
  phone.SaveToCsv(csv);
  file.Close();
}

int LoadMessages(CPhone& phone, const std::string& path) {
  CTextFile file(path.c_str(), CTextFile::modeRead);
  CCsvFile csv(file, PIT_MESSAGES, nullptr);
  phone.LoadFromCsv(csv);
  // Taken from the tree rather than from the reader, so it shows what really arrived under the
  // area: 10003 for 10000 messages.
  return static_cast<int>(Area(phone).GetChildCount());
}

void BM_SaveMessages(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CPhone phone;
  FillMessages(phone, count);
  const std::string path = BenchFile(count);
  for (auto _ : state) SaveMessages(phone, path);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_LoadMessages(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string path = BenchFile(count);
  {
    // This tree is saved as the input and freed at the end of the scope, before the timed loop
    // builds its own.
    CPhone phone;
    FillMessages(phone, count);
    SaveMessages(phone, path);
  }
  for (auto _ : state) {
    // Building and freeing the phone stay off the clock, so only LoadMessages is measured, its
    // final count included.
    state.PauseTiming();
    auto phone = std::make_unique<CPhone>();
    state.ResumeTiming();
    // The voice memo list and the two own folders besides the messages.
    if (LoadMessages(*phone, path) != count + 3) state.SkipWithError("not every message loaded");
    state.PauseTiming();
    phone.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_SaveMessages)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Compare the two sizes: if the time grows by much more than ten times, the load is no longer
// linear.
BENCHMARK(BM_LoadMessages)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
