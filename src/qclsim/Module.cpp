// The entry points of libqclsim.so and the classes it serves.
#include <array>

#include "platform/module.h"
#include "qcl/QclServices.h"
#include "qcl/QclWap.h"
#include "qclsim/BluetoothService.h"
#include "qclsim/GprsService.h"
#include "qclsim/WapBookmark.h"
#include "qclsim/WapService.h"
#include "qclsim/BulkClearService.h"
#include "qclsim/CalendarEntry.h"
#include "qclsim/CalendarService.h"
#include "qclsim/IndexedCalendarService.h"
#include "qclsim/LegacyCalendarService.h"
#include "qclsim/IdentityService.h"
#include "qclsim/LegacyMessage.h"
#include "qclsim/MessageObject.h"
#include "qclsim/MmsService.h"
#include "qclsim/MessageService.h"
#include "qclsim/PhoneService.h"
#include "qclsim/PhonebookService.h"
#include "qclsim/SettingsService.h"
#include "qclsim/TerminalManager.h"
#include "qclsim/ToneService.h"
// Notes, to-do list and voice memos.
#include "qclsim/NotepadService.h"
#include "qclsim/TodoService.h"
#include "qclsim/VoiceMemoService.h"
// FM radio.
#include "qclsim/RadioService.h"
// Profiles.
#include "qclsim/ProfileService.h"

// C linkage keeps the plain function names, so a loader can find them by name, and default
// visibility exports them even when the library is built with hidden symbols.
#define QCLSIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using tsl::com::ClassFactory;
using tsl::com::ClassRegistration;
using tsl::com::ComPtr;

struct ServedClass {
  CLSID clsid;
  const char* name;
  const char* progId;  // registered beside the class identifier, when set
  ComPtr<IClassFactory> (*factory)();
};

// A program identifier in the service's own info wins; the argument is only a fallback for a
// service that has none. If both are null, the class is registered by its class identifier alone.
constexpr ServedClass Service(QclSlot slot, const char* progId, ComPtr<IClassFactory> (*factory)()) {
  const QclServiceInfo& info = QclService(slot);
  return {info.clsid, info.name, info.progId != nullptr ? info.progId : progId, factory};
}

// Each class gets its own instance of this function, so the table can hold a plain function
// pointer and no factory object exists until one is asked for.
template <class T>
ComPtr<IClassFactory> FactoryOf() {
  return tsl::com::MakeObject<ClassFactory<T>>();
}

// Lookup, registration and removal all walk this one table, so a new class needs only a row here.
// Class identifiers have to be unique: the lookup stops at the first match, and a second row with
// the same one would never be served.
constexpr auto kServed = std::to_array<ServedClass>({
    Service(QclSlot::IdentityService, nullptr, &FactoryOf<tsl::qclsim::CIdentityService>),
    Service(QclSlot::PhoneService, nullptr, &FactoryOf<tsl::qclsim::CPhoneService>),
    Service(QclSlot::PhonebookService, nullptr, &FactoryOf<tsl::qclsim::CPhonebookService>),
    Service(QclSlot::TerminalManager, kQclSimTerminalManagerProgId, &FactoryOf<tsl::qclsim::CTerminalManager>),
    Service(QclSlot::ToneService, nullptr, &FactoryOf<tsl::qclsim::CToneService>),
    {CLSID_QclBulkClearService, "bulk clear service", nullptr, &FactoryOf<tsl::qclsim::CBulkClearService>},
    // Settings and MMS.
    Service(QclSlot::SettingsService, nullptr, &FactoryOf<tsl::qclsim::CSettingsService>),
    Service(QclSlot::MmsService, nullptr, &FactoryOf<tsl::qclsim::CMmsService>),
    // Notes, to-do list and voice memos.
    Service(QclSlot::TodoService, nullptr, &FactoryOf<tsl::qclsim::CTodoService>),
    Service(QclSlot::NotepadService, nullptr, &FactoryOf<tsl::qclsim::CNotepadService>),
    {CLSID_QclNotepadItem, "notepad item", kQclNotepadItemProgId, &FactoryOf<tsl::qclsim::CNotepadItem>},
    Service(QclSlot::VoiceMemoService, nullptr, &FactoryOf<tsl::qclsim::CVoiceMemoService>),
    {CLSID_QclVoiceMemo, "voice memo", nullptr, &FactoryOf<tsl::qclsim::CVoiceMemo>},
    Service(QclSlot::WapService, nullptr, &FactoryOf<tsl::qclsim::CWapService>),
    {CLSID_QclWapBookmark, "WAP bookmark", nullptr, &FactoryOf<tsl::qclsim::CWapBookmark>},
    Service(QclSlot::GprsService, nullptr, &FactoryOf<tsl::qclsim::CGprsService>),
    Service(QclSlot::BluetoothService, nullptr, &FactoryOf<tsl::qclsim::CBluetoothService>),
    // calendar
    Service(QclSlot::IndexedCalendarService, nullptr, &FactoryOf<tsl::qclsim::CIndexedCalendarService>),
    Service(QclSlot::LegacyCalendarService, nullptr, &FactoryOf<tsl::qclsim::CLegacyCalendarService>),
    Service(QclSlot::CalendarService, nullptr, &FactoryOf<tsl::qclsim::CCalendarService>),
    {CLSID_QclCalendarItem, "calendar item", kQclCalendarItemProgId, &FactoryOf<tsl::qclsim::CCalendarItem>},
    // Messages.
    Service(QclSlot::LegacyMessageService, nullptr, &FactoryOf<tsl::qclsim::CLegacyMessageService>),
    {CLSID_QclMessage, "message", nullptr, &FactoryOf<tsl::qclsim::CMessageObject>},
    {CLSID_QclSimLegacyMessage, "legacy message", nullptr, &FactoryOf<tsl::qclsim::CLegacyMessage>},
    Service(QclSlot::MessageService, nullptr, &FactoryOf<tsl::qclsim::CMessageService>),
    {CLSID_QclMsgFolder, "message folder", nullptr, &FactoryOf<tsl::qclsim::CMsgFolderObject>},
    // FM radio.
    Service(QclSlot::RadioService, nullptr, &FactoryOf<tsl::qclsim::CRadioService>),
    // Profiles.
    Service(QclSlot::ProfileService, nullptr, &FactoryOf<tsl::qclsim::CProfileService>),
});

ClassRegistration RegistrationOf(const ServedClass& served) {
  ClassRegistration r;
  r.clsid = served.clsid;
  r.description = std::string("Simulated phone: ") + served.name;
  if (served.progId != nullptr) {
    // A program identifier "A.B" is registered as "A.B.1" with "A.B" as its version-independent
    // form. Without one, both fields stay empty.
    r.progId = std::string(served.progId) + ".1";
    r.versionIndependentProgId = served.progId;
  }
  r.modulePath = tsl::com::ThisModulePath();
  return r;
}

}  // namespace

// Finds the row for the class identifier, makes its factory and asks that for the requested
// interface. The out pointer is cleared first, so the caller sees null when the class is not
// served here.
QCLSIM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  for (const ServedClass& served : kServed) {
    if (served.clsid == clsid) {
      try {
        // The temporary pointer holds the factory until QueryInterface has returned. On success
        // the caller has its own reference; if the interface is refused, the factory is released
        // with the temporary.
        return served.factory()->QueryInterface(iid, out);
      } catch (const std::bad_alloc&) {
        // Callers come in through a C entry point and expect an HRESULT, so running out of memory
        // is turned into one here.
        return E_OUTOFMEMORY;
      }
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

QCLSIM_EXPORT HRESULT DllCanUnloadNow() { return tsl::com::ModuleCanUnloadNow(); }

// Stops at the first failure and returns it. Rows registered before that stay registered;
// DllUnregisterServer can remove them.
QCLSIM_EXPORT HRESULT DllRegisterServer() {
  for (const ServedClass& served : kServed) {
    if (const HRESULT hr = tsl::com::RegisterServerClass(RegistrationOf(served)); FAILED(hr)) return hr;
  }
  return S_OK;
}

QCLSIM_EXPORT HRESULT DllUnregisterServer() {
  HRESULT result = S_OK;
  for (const ServedClass& served : kServed) {
    // A failure does not end the loop, so one bad row cannot keep the later classes registered. If
    // several rows fail, the last error is the one returned.
    if (const HRESULT hr = tsl::com::UnregisterServerClass(RegistrationOf(served)); FAILED(hr)) result = hr;
  }
  return result;
}
