// One WAP bookmark: identifier, title, URL and status, by position.
#pragma once

#include "items/ObjectPhoneItem.h"

struct IQclWapBookmark;

class CWAPBookmark : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CWAPBookmark)

  void LoadFromCsv(CCsvFile& file) override;
  virtual void ReadFromQclBookmark(CTaskContext& ctx, IQclWapBookmark& object);
  virtual void WriteToQclBookmark(CTaskContext& ctx, IQclWapBookmark& object);
};
