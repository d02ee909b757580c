// One profile: its index, name and ringing and alert settings, and the product code of the
// phone it was read from. CProfiles drives its phone operations.
#pragma once

#include "items/ObjectPhoneItem.h"
#include "platform/bstr.h"
#include "platform/types.h"

class CTaskContext;
struct IQclLegacyProfile;
struct IQclProfile;
struct IQclProfileService;

class CProfile : public CObjectPhoneItem {
  DECLARE_PHONE_ITEM(CProfile)

  void LoadFromCsv(CCsvFile& file) override;

  // Fills the new profile from the legacy interface's profile at index (from 0).
  void ReadLegacyProfile(CTaskContext& ctx, IQclLegacyProfile& profiles, const BSTR& name, LONG index);
  // Fills the new profile from the profile service's object for index (1 to 9).
  void ReadServiceProfile(CTaskContext& ctx, IQclProfile& profile, const BSTR& name, LONG index);
  // A profile goes back only to a phone of the product code it came from.
  void WriteLegacyProfile(CTaskContext& ctx, IQclLegacyProfile& profiles);
  // A profile of another product code goes back without its tones, and only to indexes 1 to 5.
  void WriteServiceProfile(CTaskContext& ctx, IQclProfileService& service);

 private:
  // The index and product code the profile is written with; false, reported, without either.
  bool HasPlace(CTaskContext& ctx, LONG& index, BSTR& productCode) const;
  // Stores a value read from the phone when its row has room, and marks it in memory.
  template <class Value>
  void Store(CTaskContext& ctx, int pit, const Value& value);
};

// Puts the factory settings of profile index (1 to 5) into the phone's profile object.
void ResetProfile(CTaskContext& ctx, IQclProfile& profile, LONG index);
// The tone to give the phone: the tone when the phone lists it for use, else the phone's first
// tone (0 when it lists none); unchanged when the list cannot be read.
LONG CheckRingingTone(CTaskContext& ctx, LONG tone);
