// The sound of a voice memo with its title and the name of its sound file.
#pragma once

#include "items/ObjectPhoneItem.h"

struct IQclVoiceMemoDetails;

class CVoiceMemoSample : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CVoiceMemoSample)

  // The title and the sound of a memo on the phone.
  void ReadFromQclDetails(CTaskContext& ctx, IQclVoiceMemoDetails& details);
  // Puts the selected title and sound into a memo to add; the file name stays here.
  void WriteToQclDetails(CTaskContext& ctx, IQclVoiceMemoDetails& details);

  // The sound is kept in a sound file beside the backup; the line names that file.
  void LoadFromCsv(CCsvFile& file) override;
  void SaveToCsv(CCsvFile& file) override;
};
