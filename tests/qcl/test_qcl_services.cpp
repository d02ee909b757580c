// The service table is what the engine's cache and the simulated phone's registration both
// read, so a slip in it (a shared identifier, a slot out of place) breaks both at once.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "qcl/QclIdentity.h"
#include "qcl/QclMms.h"
#include "qcl/QclPhone.h"
#include "qcl/QclPhonebook.h"
#include "qcl/QclServices.h"
#include "qcl/QclSettings.h"
#include "qcl/QclTerminal.h"
#include "qcl/QclTone.h"

// The set starts with the identifiers declared outside the table and then takes the CLSID and IID
// of each service, so a clash with either group fails at the insert and names the service.
TEST(QclServices, SlotsRunInOrderAndEveryIdentifierIsDistinct) {
  const std::vector<GUID> others = {IID_IQclTerminal,           IID_IQclTerminalEvents,    IID_IQclIdentityDetails,
                                    IID_IQclLegacyPhone,        IID_IQclLegacyPhonebook,   IID_IQclPhonebookEntry,
                                    IID_IQclLegacyPhonebookEntry, IID_IQclCallerGroup,     IID_IQclIcon,
                                    IID_IQclBulkClearService,   CLSID_QclBulkClearService, IID_IQclToneList,
                                    IID_IQclTone,
                                    // Settings and MMS.
                                    IID_IQclSetting, IID_IQclLegacySettings, IID_IQclMmsSettings};
  // A duplicate within the list itself would vanish here without a word; the size check after the
  // loop is what brings it to light.
  std::unordered_set<GUID> ids(others.begin(), others.end());
  for (int i = 0; i < kQclServiceCount; ++i) {
    const QclServiceInfo& s = kQclServices[i];
    // Slots count from 1 and the array from 0, so the entry at index 5 has to carry slot 6.
    EXPECT_EQ(static_cast<int>(s.slot), i + 1);
    // Addresses are compared, so the lookup has to return the table's own entry and not an equal
    // one.
    EXPECT_EQ(&QclService(s.slot), &s);
    EXPECT_TRUE(ids.insert(s.clsid).second) << s.name;
    EXPECT_TRUE(ids.insert(s.iid).second) << s.name;
  }
  EXPECT_EQ(ids.size(), others.size() + 2u * kQclServiceCount);
  // A single identifier left blank would still be distinct, so the null GUID is looked for
  // separately.
  EXPECT_FALSE(ids.contains(GUID_NULL));
}

TEST(QclServices, FourServicesAreCreatedByProgId) {
  std::set<std::string> byProgId;
  for (const QclServiceInfo& s : kQclServices) {
    // The slot number is part of the string, so a ProgID that sits at the wrong slot fails as well
    // as a missing or extra one.
    if (s.progId != nullptr) byProgId.insert(std::string(std::to_string(static_cast<int>(s.slot))) + " " + s.progId);
  }
  EXPECT_EQ(byProgId, (std::set<std::string>{"6 QuendaCL.TODOService", "7 QuendaCL.NotepadService",
                                             "19 QuendaCL.CalendarService", "20 QuendaCL.Mms"}));
}

TEST(QclServices, CachedInterfacesAreTheDeclaredOnes) {
  EXPECT_EQ(QclService(QclSlot::IdentityService).iid, tsl::com::InterfaceId<IQclIdentityService>);
  EXPECT_EQ(QclService(QclSlot::PhoneService).iid, tsl::com::InterfaceId<IQclPhoneService>);
  EXPECT_EQ(QclService(QclSlot::PhonebookService).iid, tsl::com::InterfaceId<IQclPhonebookService>);
  EXPECT_EQ(QclService(QclSlot::TerminalManager).iid, tsl::com::InterfaceId<IQclTerminalManager>);
  EXPECT_STREQ(QclService(QclSlot::TerminalManager).name, "terminal manager");
}
