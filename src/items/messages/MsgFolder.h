// One of the user's own message folders: its number and name. Its messages are not its
// children but the message area's own-folder messages carrying its number.
#pragma once

#include "items/ObjectPhoneItem.h"
#include "platform/bstr.h"

class CMsgFolder : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CMsgFolder)

  void LoadFromCsv(CCsvFile& file) override;
  // Folders are read by the message area with their messages.
  void ReadFromPhone(CTaskContext&) override {}

  // 0 or the empty string when the child is missing; a set then does nothing.
  int GetFolderId() const;
  void SetFolderId(int id);
  BSTR GetFolderName() const;
  void SetFolderName(const BSTR& name);
};
