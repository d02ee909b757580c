// The sound of a voice memo with its title and the name of its sound file.
#pragma once

#include "items/ObjectPhoneItem.h"

class CVoiceMemoSample : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CVoiceMemoSample)

  // The sound is kept in a sound file beside the backup; the line names that file.
  void LoadFromCsv(CCsvFile& file) override;
  void SaveToCsv(CCsvFile& file) override;
};
