// The message area: voice memos, own folders and the five message lists, with the phone's
// numbered folders and its two memories (SIM on GSM phones, phone on all).
#pragma once

#include <vector>

#include "items/ObjectPhoneItem.h"
#include "platform/bstr.h"
#include "platform/hresult.h"
#include "platform/types.h"

class CMessages : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CMessages)

  void LoadFromCsv(CCsvFile& file) override;
  void CountReadWork(CTaskContext& ctx) override;
  void CountEraseWork(CTaskContext& ctx) override;
  void CountWriteWork(CTaskContext& ctx) override;
  void ReadFromPhone(CTaskContext& ctx) override;
  void WriteToPhone(CTaskContext& ctx) override;
  void EraseFromPhone(CTaskContext& ctx) override;

  // Folder numbers to the PITs of the engine's selection (1001 to 1004, 1006) and of the lists.
  static int FolderPit(int folder);
  static int ListPit(int folder);
  // The fixed folder of a folder or list PIT; 0 for any other.
  static int FolderForPit(int pit);

  struct FolderList {
    std::vector<LONG> numbers;
    std::vector<BSTR> names;  // parallel to numbers
  };
  // GSM phones list their folders; other phones have the four fixed ones.
  HRESULT GetFolderList(CTaskContext& ctx, FolderList& list);
  void ReadFolder(CTaskContext& ctx, int folder, int listFolder, int memory);
  void EraseFolder(CTaskContext& ctx, int folder, int memory);
  void ReadLegacy(CTaskContext& ctx);

 private:
  CObjectPhoneItem& VoiceMemos() const;
  // GetFolderList for a task: a failure is reported for the message area and answers false.
  bool ListFolders(CTaskContext& ctx, FolderList& list);
  // The folder count of every task: 1 per listed folder that is selected; -1 after a reported failure.
  int CountFolders(CTaskContext& ctx);
  // The locations of a folder and memory in walking order; empty where the walk stops.
  std::vector<LONG> Locations(CTaskContext& ctx, int folder, int memory);
  // The messages of the selected folders go and the selected own folders are deleted.
  void EraseMessages(CTaskContext& ctx);
  // Creates the chosen own folders; answers each created folder's old number with its new one.
  std::vector<std::pair<LONG, LONG>> CreateFolders(CTaskContext& ctx);
  void StoreMessages(CTaskContext& ctx, const std::vector<std::pair<LONG, LONG>>& renumbered);
};
