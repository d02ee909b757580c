// The 20 QCL services the engine keeps per thread: their slots, names, how each is created
// and the interface the service cache asks it for. Every identifier here is fixed for good.
//
// How a service's interface is declared (the pattern every area follows):
//   1. The service's slot, class identifier and interface identifier are in this file already;
//      the interface is only forward-declared here.
//   2. A header of the area (QclPhonebook.h, QclCalendar.h ...) includes this one and defines
//      the interface: `struct IQclXxxService : IUnknown { ... };` with every method returning
//      HRESULT, arguments in the order the engine calls them, texts as BSTR (`const BSTR&` in,
//      `BSTR*` out), numbers as LONG, dates as DATE. New methods are appended, never inserted.
//   3. Further interfaces of the service, or of objects it hands out, are declared in the same
//      header, each followed by TSL_INTERFACE_ID with a new GUID.
//   4. The simulated phone (src/qclsim) implements the interface in one class and keeps the
//      data in one section of the phone image.
#pragma once

#include <array>

#include "platform/guid.h"
#include "platform/unknown.h"

struct IQclIdentityService;
struct IQclPhoneService;
struct IQclPhonebookService;
struct IQclIndexedCalendarService;
struct IQclLegacyCalendarService;
struct IQclTodoService;
struct IQclNotepadService;
struct IQclMessageService;
struct IQclLegacyMessageService;
struct IQclWapService;
struct IQclVoiceMemoService;
struct IQclProfileService;
struct IQclTerminalManager;
struct IQclRadioService;
struct IQclGprsService;
struct IQclSettingsService;
struct IQclBluetoothService;
struct IQclToneService;
struct IQclCalendarService;
struct IQclMmsService;

TSL_INTERFACE_ID(IQclIdentityService, "{165E1E1B-E159-47D1-A5AC-4014A7C742F8}")
TSL_INTERFACE_ID(IQclPhoneService, "{9B2CCEC3-8CCB-465C-B55C-9DADBDDFF26A}")
TSL_INTERFACE_ID(IQclPhonebookService, "{CF4C36B0-A060-4105-B48F-256AD4168F6B}")
TSL_INTERFACE_ID(IQclIndexedCalendarService, "{5DE3B16A-4DE6-48FB-8848-182F648902F0}")
TSL_INTERFACE_ID(IQclLegacyCalendarService, "{066ABCF1-2B79-4938-ADB1-9929353BB5BA}")
TSL_INTERFACE_ID(IQclTodoService, "{80D7CD26-DFE5-4FCE-85EF-7F8C27D2C7D5}")
TSL_INTERFACE_ID(IQclNotepadService, "{FFCDEA78-5D20-489D-9D02-C24FBDDC3F48}")
TSL_INTERFACE_ID(IQclMessageService, "{4C6F28C4-BC6A-4D2B-A59C-339ECB53D9CE}")
TSL_INTERFACE_ID(IQclLegacyMessageService, "{02612124-0FBB-40DE-8429-84CF2BBFBB20}")
TSL_INTERFACE_ID(IQclWapService, "{710A22D0-7E4F-40B5-BC26-8F7C708BC8B4}")
TSL_INTERFACE_ID(IQclVoiceMemoService, "{23BACF9A-33A6-4AB0-8972-645F6315C03D}")
TSL_INTERFACE_ID(IQclProfileService, "{7BA1687C-49AF-4C22-8375-1E9476B47D87}")
TSL_INTERFACE_ID(IQclTerminalManager, "{63CB46AE-36EB-454F-88A6-0065A986D351}")
TSL_INTERFACE_ID(IQclRadioService, "{208DCDE4-1E91-4F40-A50F-151AF998104C}")
TSL_INTERFACE_ID(IQclGprsService, "{767AC586-578D-4B81-8C55-8AA415EB8E0F}")
TSL_INTERFACE_ID(IQclSettingsService, "{2A5661F0-ADA6-41EE-B238-C7E975E8D3D0}")
TSL_INTERFACE_ID(IQclBluetoothService, "{5E7E8D89-4CA3-4617-A8A0-4CACC5CF3B95}")
TSL_INTERFACE_ID(IQclToneService, "{4F56AF48-A7FE-4589-9A6B-8B37C0B7D462}")
TSL_INTERFACE_ID(IQclCalendarService, "{87DDEFE9-0986-4EB6-B2A0-B159F2E259F9}")
TSL_INTERFACE_ID(IQclMmsService, "{FAD4BC3D-FDA9-4A1C-A830-09F57D376194}")

inline constexpr CLSID CLSID_QclIdentityService = ::tsl::com::MakeGuid("{32A98E29-A650-4C25-A7C6-2B7220B785E1}");
inline constexpr CLSID CLSID_QclPhoneService = ::tsl::com::MakeGuid("{FA9FFAAE-6661-4E5F-AB79-EC4E57860508}");
inline constexpr CLSID CLSID_QclPhonebookService = ::tsl::com::MakeGuid("{54F3F5FD-8811-4790-BB2A-5F01A9BA6D17}");
inline constexpr CLSID CLSID_QclIndexedCalendarService = ::tsl::com::MakeGuid("{4B4DFE6D-9EC2-4382-8363-22682F174C4C}");
inline constexpr CLSID CLSID_QclLegacyCalendarService = ::tsl::com::MakeGuid("{11BE263A-B5EB-4E98-A99C-DD1080C9A023}");
inline constexpr CLSID CLSID_QclTodoService = ::tsl::com::MakeGuid("{66970E0B-4356-4748-A78F-BABA7273BAE0}");
inline constexpr CLSID CLSID_QclNotepadService = ::tsl::com::MakeGuid("{F2B9F7A3-5EA6-4BE2-8A63-70C1D9153860}");
inline constexpr CLSID CLSID_QclMessageService = ::tsl::com::MakeGuid("{9CA7BFF2-6700-4BD6-8BFF-E3B9CCDCFFFA}");
inline constexpr CLSID CLSID_QclLegacyMessageService = ::tsl::com::MakeGuid("{BC5D78AB-D30C-4F56-835E-04C3B8C71B83}");
inline constexpr CLSID CLSID_QclWapService = ::tsl::com::MakeGuid("{920A1457-FF19-4A1C-931B-A5AAC89C7587}");
inline constexpr CLSID CLSID_QclVoiceMemoService = ::tsl::com::MakeGuid("{696D4836-FB25-410F-9065-29A7AEEC082E}");
inline constexpr CLSID CLSID_QclProfileService = ::tsl::com::MakeGuid("{D5684AD1-7802-4A37-AB53-DD9B585EDC35}");
inline constexpr CLSID CLSID_QclTerminalManager = ::tsl::com::MakeGuid("{D965B401-BBDF-46C0-8B7A-136A0700AF60}");
inline constexpr CLSID CLSID_QclRadioService = ::tsl::com::MakeGuid("{9E92868A-9567-4F4D-BA46-46D851EA4A3A}");
inline constexpr CLSID CLSID_QclGprsService = ::tsl::com::MakeGuid("{9D32A1BD-1FFC-4F87-9921-5FD73EAE3C37}");
inline constexpr CLSID CLSID_QclSettingsService = ::tsl::com::MakeGuid("{52F7CC9B-FD63-4F4C-82F6-AA15CAAA37CA}");
inline constexpr CLSID CLSID_QclBluetoothService = ::tsl::com::MakeGuid("{FEA5CA86-6FB0-4938-80A1-C30A9D95BA4F}");
inline constexpr CLSID CLSID_QclToneService = ::tsl::com::MakeGuid("{0A1350F8-D7E4-4374-953A-4684013D9950}");
inline constexpr CLSID CLSID_QclCalendarService = ::tsl::com::MakeGuid("{039B4C7B-515C-4A7C-93EC-6D79931CA890}");
inline constexpr CLSID CLSID_QclMmsService = ::tsl::com::MakeGuid("{B54C2763-728A-4B0E-AE88-026EDB79C4E4}");

// Slot numbers of the service cache.
enum class QclSlot : int {
  IdentityService = 1,
  PhoneService = 2,
  PhonebookService = 3,
  IndexedCalendarService = 4,
  LegacyCalendarService = 5,
  TodoService = 6,
  NotepadService = 7,
  MessageService = 8,
  LegacyMessageService = 9,
  WapService = 10,
  VoiceMemoService = 11,
  ProfileService = 12,
  TerminalManager = 13,
  RadioService = 14,
  GprsService = 15,
  SettingsService = 16,
  BluetoothService = 17,
  ToneService = 18,
  CalendarService = 19,
  MmsService = 20,
};

struct QclServiceInfo {
  QclSlot slot;
  const char* name;    // the name the engine's design uses for the service
  const char* progId;  // set for the four services created by ProgID, else null (created by clsid)
  CLSID clsid;
  IID iid;             // the interface the service cache asks for
};

inline constexpr int kQclServiceCount = 20;

// In slot order: kQclServices[slot - 1].
inline constexpr std::array<QclServiceInfo, kQclServiceCount> kQclServices = {{
    {QclSlot::IdentityService, "identity service", nullptr, CLSID_QclIdentityService, IID_IQclIdentityService},
    {QclSlot::PhoneService, "phone service", nullptr, CLSID_QclPhoneService, IID_IQclPhoneService},
    {QclSlot::PhonebookService, "phonebook service", nullptr, CLSID_QclPhonebookService, IID_IQclPhonebookService},
    {QclSlot::IndexedCalendarService, "indexed calendar service", nullptr, CLSID_QclIndexedCalendarService, IID_IQclIndexedCalendarService},
    {QclSlot::LegacyCalendarService, "legacy calendar service", nullptr, CLSID_QclLegacyCalendarService, IID_IQclLegacyCalendarService},
    {QclSlot::TodoService, "to-do service", "QuendaCL.TODOService", CLSID_QclTodoService, IID_IQclTodoService},
    {QclSlot::NotepadService, "notepad service", "QuendaCL.NotepadService", CLSID_QclNotepadService, IID_IQclNotepadService},
    {QclSlot::MessageService, "message service", nullptr, CLSID_QclMessageService, IID_IQclMessageService},
    {QclSlot::LegacyMessageService, "legacy message service", nullptr, CLSID_QclLegacyMessageService, IID_IQclLegacyMessageService},
    {QclSlot::WapService, "WAP service", nullptr, CLSID_QclWapService, IID_IQclWapService},
    {QclSlot::VoiceMemoService, "voice memo service", nullptr, CLSID_QclVoiceMemoService, IID_IQclVoiceMemoService},
    {QclSlot::ProfileService, "profile service", nullptr, CLSID_QclProfileService, IID_IQclProfileService},
    {QclSlot::TerminalManager, "terminal manager", nullptr, CLSID_QclTerminalManager, IID_IQclTerminalManager},
    {QclSlot::RadioService, "radio service", nullptr, CLSID_QclRadioService, IID_IQclRadioService},
    {QclSlot::GprsService, "GPRS service", nullptr, CLSID_QclGprsService, IID_IQclGprsService},
    {QclSlot::SettingsService, "settings service", nullptr, CLSID_QclSettingsService, IID_IQclSettingsService},
    {QclSlot::BluetoothService, "Bluetooth service", nullptr, CLSID_QclBluetoothService, IID_IQclBluetoothService},
    {QclSlot::ToneService, "tone service", nullptr, CLSID_QclToneService, IID_IQclToneService},
    {QclSlot::CalendarService, "calendar service", "QuendaCL.CalendarService", CLSID_QclCalendarService, IID_IQclCalendarService},
    {QclSlot::MmsService, "MMS service", "QuendaCL.Mms", CLSID_QclMmsService, IID_IQclMmsService},
}};

constexpr const QclServiceInfo& QclService(QclSlot slot) { return kQclServices[static_cast<int>(slot) - 1]; }
