#include "items/messages/Messages.h"
#include "items/CsvFile.h"
#include "items/Pits.h"
#include "items/messages/Message.h"
#include "items/messages/MsgFolder.h"
#include "items/messages/VoiceMemos.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    OBJECT_ROW(PIT_MESSAGES_VOICE_MEMOS, "messages_voicememos", CVoiceMemos, 1, 1),
    OBJECT_ROW(PIT_FOLDER_OWNFOLDER, "message_ownfolder", CMsgFolder, 0, kUnlimited),
    OBJECT_ROW(PIT_MESSAGE_INBOX, "inbox_message", CMessage, 0, kUnlimited),
    OBJECT_ROW(PIT_MESSAGE_OUTBOX, "outbox_message", CMessage, 0, kUnlimited),
    OBJECT_ROW(PIT_MESSAGE_ARCHIVE, "archive_message", CMessage, 0, kUnlimited),
    OBJECT_ROW(PIT_MESSAGE_TEMPLATE, "template_message", CMessage, 0, kUnlimited),
    OBJECT_ROW(PIT_MESSAGE_OWNFOLDER, "ownfolder_message", CMessage, 0, kUnlimited),
    kEndOfMap,
};
}  // namespace

IMPLEMENT_PHONE_ITEM(CMessages, CObjectPhoneItem, kRows)

void CMessages::LoadFromCsv(CCsvFile& file) {
  static constexpr CsvRecordKind kKinds[] = {{PIT_MESSAGE_INBOX},    {PIT_MESSAGE_OUTBOX},   {PIT_MESSAGE_ARCHIVE},
                                             {PIT_MESSAGE_TEMPLATE}, {PIT_FOLDER_OWNFOLDER}, {PIT_MESSAGE_OWNFOLDER}};
  // The voice memo list is fixed: it stays and loads its memos after the messages.
  if (BeginCollectionLoad(file, false)) {
    LoadRecords(file, kKinds);
    FindChild(PIT_MESSAGES_VOICE_MEMOS)->LoadFromCsv(file);
  }
  file.LeaveObject(*this);
}

// The voice memo list is the fixed first child.
CObjectPhoneItem& CMessages::VoiceMemos() const { return static_cast<CObjectPhoneItem&>(*GetChild(0)); }

void CMessages::CountEraseWork(CTaskContext& ctx) {
  if (IsChosen(ctx)) VoiceMemos().CountEraseWork(ctx);
}

void CMessages::CountReadWork(CTaskContext& ctx) {
  if (IsChosen(ctx)) VoiceMemos().CountReadWork(ctx);
}

void CMessages::CountWriteWork(CTaskContext& ctx) {
  if (IsChosen(ctx)) VoiceMemos().CountWriteWork(ctx);
}

void CMessages::ReadFromPhone(CTaskContext& ctx) {
  if (IsChosen(ctx)) VoiceMemos().ReadFromPhone(ctx);
}

void CMessages::WriteToPhone(CTaskContext& ctx) {
  if (IsChosen(ctx)) VoiceMemos().WriteToPhone(ctx);
}

void CMessages::EraseFromPhone(CTaskContext& ctx) {
  if (IsChosen(ctx)) VoiceMemos().EraseFromPhone(ctx);
}
