// One caller group: number, name, tone, icon and vibration, each at most once.
#pragma once

#include "items/ObjectPhoneItem.h"
#include "platform/types.h"

// Every caller group icon is 72 x 14 pixels.
inline constexpr LONG kIconWidth = 72;
inline constexpr LONG kIconHeight = 14;

class CPropertyPhoneItem;
class CTaskContext;
struct IQclCallerGroup;

class CCallerGroup : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CCallerGroup)

  void LoadFromCsv(CCsvFile& file) override;

  // Copies the selected values into the phone's group object (the caller stores it).
  virtual void WriteGroup(CTaskContext& ctx, IQclCallerGroup& group);
  // Stores the values of a group read from the phone, the product code of the phone first.
  virtual void ReadGroup(CTaskContext& ctx, IQclCallerGroup& group);

 private:
  // The tone to give the phone: the tone itself when the phone's tone list offers it, else 0.
  LONG ValidateRingingTone(CTaskContext& ctx, LONG tone);
  void ReadIcon(CTaskContext& ctx, IQclCallerGroup& group);
  // False when the phone refused the icon; each refusal is reported.
  bool WriteIcon(CTaskContext& ctx, IQclCallerGroup& group, const CPropertyPhoneItem& value);
  CPropertyPhoneItem* AddValue(int pit);
};
