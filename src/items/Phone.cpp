/*
 * Roots the memory tree and reads which phone it belongs to. Construction binds the root to a
 * static row and creates a child for every row of its table, so both identity values and the seven
 * groups exist before any read. The count pass of a read fills in the IMEI and the product code
 * first, then hands over to the base class, which lets the groups add their own work.
 */
#include "items/Phone.h"

#include "taskapi/TaskContext.h"
#include "items/Pits.h"
#include "items/PropertyPhoneItem.h"
#include "items/QclCalls.h"
#include "items/advanced/AdvancedSettings.h"
#include "items/advanced/FunFunctions.h"
#include "items/calendar/CalendarGroup.h"
#include "items/messages/Messages.h"
#include "items/phonebook/Phonebook.h"
#include "items/settings/EaseOfUse.h"
#include "items/settings/Profiles.h"
#include "qcl/QclIdentity.h"

namespace {
constexpr PropertyDescriptor kRows[] = {
    IDENTITY_ROW(PIT_PHONE_IMEI, "phone_imei_code", VT_BSTR),
    IDENTITY_ROW(PIT_PHONE_PRODUCT, "phone_product_code", VT_BSTR),
    OBJECT_ROW(PIT_PHONEBOOK, "phonebook", CPhonebook, 1, 1),
    OBJECT_ROW(PIT_CALENDARGROUP, "calendargroup", CCalendarGroup, 1, 1),
    OBJECT_ROW(PIT_PROFILES, "PIT_PROFILES", CProfiles, 1, 1),
    OBJECT_ROW(PIT_EASEOFUSE, "ease_of_use", CEaseOfUse, 1, 1),
    OBJECT_ROW(PIT_ADVANCED_FUNCTIONS, "advanced_functions", CAdvancedSettings, 1, 1),
    OBJECT_ROW(PIT_FUN_FUNCTIONS, "fun_functions", CFunFunctions, 1, 1),
    OBJECT_ROW(PIT_MESSAGES, "messages", CMessages, 1, 1),
    kEndOfMap,
};
}  // namespace

const CRuntimeClass CPhone::runtimeClass{"CPhone", RUNTIME_CLASS(CObjectPhoneItem), nullptr, &CPhone::propertyMap};
const PropertyMap CPhone::propertyMap{&CObjectPhoneItem::propertyMap, kRows};
const PropertyDescriptor CPhone::phoneRow = OBJECT_ROW(PIT_PHONE, "phone", CPhone, 1, 1);

// The virtual calls that Init makes from this constructor body already reach CPhone's own map, so
// the children come from kRows; in a base constructor they would still find the base's empty
// table.
CPhone::CPhone() { Init(phoneRow); }

void CPhone::CountReadWork(CTaskContext& ctx) {
  using tsl::com::ComPtr;
  ComPtr<IQclIdentityService> identity;
  ComPtr<IQclIdentityDetails> details;
  Guarded(ctx, PIT_PHONE, [&] {
    identity = TaskService<IQclIdentityService>(ctx);
    details = identity.As<IQclIdentityDetails>();
  });

  // Without the second interface there is no identity to read: that ends the read.
  if (!details) _com_issue_error(E_POINTER);
  // Both identity rows are fixed at one child of class CPropertyPhoneItem, so FindChild finds it
  // and the cast holds.
  auto& imei = static_cast<CPropertyPhoneItem&>(*FindChild(PIT_PHONE_IMEI));
  BSTR text;
  if (const HRESULT hr = details->ReadImei(&text); SUCCEEDED(hr)) {
    SetRead(imei, text);
  } else {
    const LONG error = AdapterErrorOf(*details);
    // The outcome goes into the item before the report; the value it held stays as it was.
    imei.SetResult(ITEM_FAILED, hr, error);
    ctx.ReportAdapterError(error, PIT_PHONE_IMEI);
  }

  auto& product = static_cast<CPropertyPhoneItem&>(*FindChild(PIT_PHONE_PRODUCT));
  if (const HRESULT hr = identity->ReadProductCode(&text); SUCCEEDED(hr)) {
    SetRead(product, text);
  } else {
    const LONG error = AdapterErrorOf(*identity);
    product.SetResult(ITEM_FAILED, hr, error);
    ctx.ReportAdapterError(error, PIT_PHONE_PRODUCT);
  }

  CObjectPhoneItem::CountReadWork(ctx);
}

CString CPhone::GetProductCode() const {
  const auto* product = static_cast<const CPropertyPhoneItem*>(FindChild(PIT_PHONE_PRODUCT));
  return CString(Utf16ToUtf8(product->GetString().str()));
}
