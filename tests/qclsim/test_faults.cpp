// Faults and delays on demand, and the refusals that come from the phone itself (no phone,
// the other generation's interface, an unknown memory).
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "PhonebookHelpers.h"
#include "SimFixture.h"

namespace qclsim_test {
namespace {

// Makes chosen operations of the simulated phone fail or lag through its control interface, and
// checks what a caller then sees. A fault is set by operation name, with a number of times, an
// HRESULT and an adapter error; a matching call returns that HRESULT, and the object called then
// reports the error. The first tests use identity and terminal calls as probes, while the later
// ones walk tables of calls on a current and a legacy image. The code below differs from E_FAIL
// and E_INVALIDARG, which the phone's own refusals return here, so an injected failure can be told
// from a real one.
constexpr HRESULT kFault = MakeHResult(0x80040301);

// Gives every test an attached current-model phone and small probes that reduce a call to its
// status, so that a test reads as a sequence of results.
class Faults : public SimTest {
 protected:
  // The base set-up runs first because the control and manager objects come from SimTest. The
  // fatal check at the end keeps a test body from running with an empty details_.
  void SetUp() override {
    SimTest::SetUp();
    AttachImage(WriteImage("faults.json", DemoImage()));
    identity_ = Create<IQclIdentityService>(CLSID_QclIdentityService);
    details_ = identity_.As<IQclIdentityDetails>();
    ASSERT_TRUE(details_);
  }
  // Returns only the status; the text is dropped, as the tests ask whether the call got through
  // and not what it read.
  HRESULT ReadImei() {
    BSTR imei;
    return details_->ReadImei(&imei);
  }
  // Goes through details_, the interface ReadImei uses, because the error is kept by the object
  // that was called. The phone counts this call under IdentityService.GetAdapterError.
  LONG AdapterError() {
    LONG error = -1;
    EXPECT_EQ(details_->GetAdapterError(&error), S_OK);
    return error;
  }
  // Makes two phone operations, TerminalManager.GetCurrentTerminal and then
  // Terminal.GetNetworkType. A failure of the first is returned as it is, so a fault on either one
  // shows in the result.
  HRESULT NetworkType() {
    ComPtr<IQclTerminal> terminal;
    if (const HRESULT hr = manager_->GetCurrentTerminal(&terminal); FAILED(hr)) return hr;
    LONG type = 0;
    return terminal->GetNetworkType(&type);
  }

  ComPtr<IQclIdentityService> identity_;
  // Obtained from identity_, so the two are interfaces of the same service.
  ComPtr<IQclIdentityDetails> details_;
};

TEST_F(Faults, FireTheConfiguredNumberOfTimesThenClear) {
  LONG callsBefore = 0;
  // A starting count is taken so that the total at the end does not depend on calls made before
  // this test.
  ASSERT_EQ(control_->GetCallCount(BSTR(u"IdentityDetails.ReadImei"), &callsBefore), S_OK);
  // Two times means that the first two reads below fail and the third succeeds with no further
  // call to the control.
  ASSERT_EQ(control_->SetFault(BSTR(u"IdentityDetails.ReadImei"), 2, kFault, 6145), S_OK);
  EXPECT_EQ(ReadImei(), kFault);
  EXPECT_EQ(AdapterError(), 6145);
  EXPECT_EQ(ReadImei(), kFault);
  EXPECT_EQ(ReadImei(), S_OK);
  BSTR code;
  EXPECT_EQ(identity_->ReadProductCode(&code), S_OK);  // other operations were never touched

  ASSERT_EQ(control_->SetFault(BSTR(u"IdentityDetails.ReadImei"), QCLSIM_ALWAYS, kFault, 7), S_OK);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ReadImei(), kFault);
  // A count of 0 removes the fault. S_OK is accepted as its HRESULT here, while a fault that is to
  // fire may not carry it.
  ASSERT_EQ(control_->SetFault(BSTR(u"IdentityDetails.ReadImei"), 0, S_OK, 0), S_OK);
  EXPECT_EQ(ReadImei(), S_OK);

  LONG calls = 0;
  ASSERT_EQ(control_->GetCallCount(BSTR(u"IdentityDetails.ReadImei"), &calls), S_OK);
  // Three reads around the counted fault, five under the lasting one and one after its removal
  // make 9; seven of them were faulted.
  EXPECT_EQ(calls - callsBefore, 9);  // faulted calls count too
}

// Three overlapping faults get different HRESULTs, so the code returned tells which one decided:
// the exact name, then the service wildcard, then the catch-all. Removing them from the narrowest
// outwards uncovers the next one each time.
TEST_F(Faults, MostSpecificNameDecides) {
  ComPtr<IQclTerminal> terminal;
  // The terminal is fetched before any fault is set, since the catch-all would make
  // GetCurrentTerminal fail as well.
  ASSERT_EQ(manager_->GetCurrentTerminal(&terminal), S_OK);
  auto identifier = [&] {
    BSTR id;
    return terminal->GetIdentifier(&id);
  };
  auto networkType = [&] {
    LONG type;
    return terminal->GetNetworkType(&type);
  };
  control_->SetFault(BSTR(u"*"), QCLSIM_ALWAYS, E_ABORT, 1);
  control_->SetFault(BSTR(u"Terminal.*"), QCLSIM_ALWAYS, E_ACCESSDENIED, 2);
  control_->SetFault(BSTR(u"Terminal.GetNetworkType"), QCLSIM_ALWAYS, E_HANDLE, 3);
  // Only the catch-all matches this operation, while GetIdentifier below matches the service
  // wildcard too.
  EXPECT_EQ(ReadImei(), E_ABORT);
  EXPECT_EQ(identifier(), E_ACCESSDENIED);
  EXPECT_EQ(networkType(), E_HANDLE);
  // Removing one name leaves the wider faults in force, so the operation falls back to the
  // wildcard's code and not to success.
  control_->SetFault(BSTR(u"Terminal.GetNetworkType"), 0, S_OK, 0);
  EXPECT_EQ(networkType(), E_ACCESSDENIED);
  control_->SetFault(BSTR(u"Terminal.*"), 0, S_OK, 0);
  EXPECT_EQ(networkType(), E_ABORT);
  control_->SetFault(BSTR(u"*"), 0, S_OK, 0);
  EXPECT_EQ(networkType(), S_OK);
  EXPECT_EQ(ReadImei(), S_OK);
}

TEST_F(Faults, RefusesABadRequest) {
  // A fault that would fire must carry a failing HRESULT, or the caller could not notice it.
  EXPECT_EQ(control_->SetFault(BSTR(u"IdentityDetails.ReadImei"), 1, S_OK, 0), E_INVALIDARG);
  EXPECT_EQ(control_->SetFault(BSTR(u""), 1, E_FAIL, 0), E_INVALIDARG);
  EXPECT_EQ(control_->SetFault(BSTR(u"X.Y"), -2, E_FAIL, 0), E_INVALIDARG);
  EXPECT_EQ(control_->SetDelay(BSTR(u"X.Y"), -1), E_INVALIDARG);
}

// The list a fault sweep works through: every service's operations, once each, in name order.
TEST_F(Faults, EveryOperationIsListedOnce) {
  LONG count = 0;
  ASSERT_EQ(control_->GetOperationCount(&count), S_OK);
  std::vector<std::string> names;
  for (LONG i = 0; i < count; ++i) {
    BSTR name;
    ASSERT_EQ(control_->GetOperation(i, &name), S_OK);
    names.push_back(Utf16ToUtf8(name.str()));
  }
  // The order is checked first because the next two uses need it: adjacent_find sees duplicates
  // only when they stand side by side, and binary_search requires sorted names.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  // What the phone is made to do here is on the list, by the names the faults take.
  ReadImei();
  // Called for their effect on the counters only. NetworkType accounts for both terminal names
  // checked below.
  AdapterError();
  NetworkType();
  for (const char* called : {"IdentityDetails.ReadImei", "IdentityService.GetAdapterError", "Terminal.GetNetworkType",
                             "TerminalManager.GetCurrentTerminal"}) {
    LONG calls = 0;
    // The counter and the list are asked about the same string, so an operation that is counted
    // under a name absent from the list is caught.
    ASSERT_EQ(control_->GetCallCount(BSTR(Utf8ToUtf16(called)), &calls), S_OK);
    EXPECT_GT(calls, 0) << called;
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), called)) << called;
  }
  BSTR name;
  // Valid indexes are 0 to count - 1, so count and -1 are the nearest wrong values on either side.
  EXPECT_EQ(control_->GetOperation(count, &name), E_INVALIDARG);
  EXPECT_EQ(control_->GetOperation(-1, &name), E_INVALIDARG);
}

TEST_F(Faults, ComeFromTheImageAndClearOnRequest) {
  // The set-up has already attached a phone without these faults, and it has to go before the new
  // image is attached.
  control_->Remove();
  nlohmann::ordered_json image = DemoImage();
  // The first fault is complete and fires once. The second leaves out both its HRESULT and its
  // number of times, to show the defaults.
  image["faults"] = {{{"operation", "IdentityDetails.ReadImei"}, {"hresult", "0x80040301"}, {"adapterError", 6145},
                      {"times", 1}},
                     {{"operation", "Terminal.*"}, {"adapterError", 9}}};
  AttachImage(WriteImage("image-faults.json", image));
  // The single shot is still there for this read, so attaching the image does not use it up.
  EXPECT_EQ(ReadImei(), kFault);
  EXPECT_EQ(AdapterError(), 6145);
  EXPECT_EQ(ReadImei(), S_OK);
  EXPECT_EQ(NetworkType(), E_FAIL);  // no hresult given: E_FAIL, and "always"
  EXPECT_EQ(NetworkType(), E_FAIL);
  // The terminal fault has no end of its own, so only an explicit clear brings the next call back
  // to success.
  control_->ClearFaults();
  EXPECT_EQ(NetworkType(), S_OK);
}

TEST_F(Faults, DelaySlowsEveryCallOfTheOperation) {
  // The delay applies to each call separately and leaves the result alone: both reads below still
  // succeed.
  control_->SetDelay(BSTR(u"IdentityDetails.ReadImei"), 60);
  // A steady clock is used because a change of the system time must not alter the measured span.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadImei(), S_OK);
  EXPECT_EQ(ReadImei(), S_OK);
  // Two calls at 60 ms each give a lower bound of 120 ms. A delay that acted only once would give
  // about 60.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
  // A delay of 0 removes it; the next call must then finish in less than the 60 ms that one delay
  // would take.
  control_->SetDelay(BSTR(u"IdentityDetails.ReadImei"), 0);
  const auto again = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadImei(), S_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(60));
}

// Each generation answers only its own interfaces; the others fail with "not supported".
struct GenerationCall {
  // Used only in the failure message; the call itself is fixed by the function below.
  const char* name;
  // A plain function pointer, so the lambdas in the table may capture nothing. The manager is
  // passed in for this reason, and rows that create their own service ignore it.
  HRESULT (*call)(IQclTerminalManager*);
  bool current;  // answers on a current model
  bool legacy;   // answers on a legacy model
};

// Rows with both flags set show calls shared by the generations; the others succeed on one and
// fail on the other. Both GetDateTime and GetMemoryStatus appear twice, once for each generation's
// interface, with opposite flags.
const GenerationCall kGenerationCalls[] = {
    {"Terminal.GetIdentifier",
     [](IQclTerminalManager* m) {
       ComPtr<IQclTerminal> t;
       m->GetCurrentTerminal(&t);
       BSTR id;
       return t->GetIdentifier(&id);
     },
     true, false},
    {"Terminal.GetNetworkType",
     [](IQclTerminalManager* m) {
       ComPtr<IQclTerminal> t;
       m->GetCurrentTerminal(&t);
       LONG type;
       return t->GetNetworkType(&type);
     },
     true, true},
    {"TerminalManager.GetDateTime", [](IQclTerminalManager* m) { DATE d; return m->GetDateTime(&d); }, true, false},
    {"IdentityDetails.ReadPhoneId",
     [](IQclTerminalManager*) {
       BSTR id;
       return Service<IQclIdentityDetails>(CLSID_QclIdentityService)->ReadPhoneId(&id);
     },
     false, true},
    {"PhoneService.GetMediaType",
     [](IQclTerminalManager*) {
       LONG type, port;
       return Service<IQclPhoneService>(CLSID_QclPhoneService)->GetMediaType(&type, &port);
     },
     true, true},
    {"LegacyPhone.GetDateTime",
     [](IQclTerminalManager*) {
       DATE d;
       return Service<IQclLegacyPhone>(CLSID_QclPhoneService)->GetDateTime(&d);
     },
     false, true},
    {"PhonebookService.GetMemoryStatus",
     [](IQclTerminalManager*) {
       LONG a, b, c;
       return Service<IQclPhonebookService>(CLSID_QclPhonebookService)
           ->GetMemoryStatus(QCL_PB_SIM_MEMORY, QCL_PB_SIM_STORAGE, &a, &b, &c);
     },
     true, false},
    {"LegacyPhonebook.GetMemoryStatus",
     [](IQclTerminalManager*) {
       LONG a, b, c;
       // The same service class as in the row above, asked for the legacy interface: the refusal
       // depends on the interface and not on the object's class.
       return Service<IQclLegacyPhonebook>(CLSID_QclPhonebookService)->GetMemoryStatus(QCL_PB_LEGACY_SIM, &a, &b, &c);
     },
     false, true},
};

// Runs on the plain SimTest fixture, which attaches no phone by itself. The loop can therefore
// attach each image in turn, and the last part can test the state with no phone.
TEST_F(SimTest, EachGenerationAnswersOnlyItsOwnInterfaces) {
  for (const bool legacy : {false, true}) {
    AttachImage(WriteImage("generation.json", legacy ? LegacyImage() : DemoImage()));
    for (const GenerationCall& c : kGenerationCalls) {
      const bool answers = legacy ? c.legacy : c.current;
      // A call from the wrong generation must fail with E_FAIL exactly; a different failure code
      // counts as an error too.
      EXPECT_EQ(c.call(manager_.Get()), answers ? S_OK : E_FAIL) << c.name << (legacy ? " on legacy" : " on current");
    }
    control_->Remove();
  }
  // Without a phone every phone operation fails with the "no phone" adapter error.
  auto details = Service<IQclIdentityDetails>(CLSID_QclIdentityService);
  // The loop has removed its last phone by now. The service can still be created without one, and
  // only the read fails.
  BSTR imei;
  EXPECT_EQ(details->ReadImei(&imei), E_FAIL);
  LONG error = 0;
  details->GetAdapterError(&error);
  EXPECT_EQ(error, QCLSIM_ERROR_NO_PHONE);
}

TEST_F(SimTest, PhonebookReportsTheImageCapacitiesAndRefusesUnknownMemories) {
  AttachImage(WriteImage("capacity.json", DemoImage()));
  auto book = Service<IQclPhonebookService>(CLSID_QclPhonebookService);
  LONG capacity = 0, used = -1, free = 0;
  ASSERT_EQ(book->GetMemoryStatus(QCL_PB_SIM_MEMORY, QCL_PB_SIM_STORAGE, &capacity, &used, &free), S_OK);
  EXPECT_EQ(capacity, 250);
  EXPECT_EQ(used, 6);
  // The three values agree: 250 places less 6 used leaves 244 free.
  EXPECT_EQ(free, 244);
  ASSERT_EQ(book->GetMemoryStatus(QCL_PB_PHONE_MEMORY, QCL_PB_PHONE_STORAGE, &capacity, &used, &free), S_OK);
  EXPECT_EQ(capacity, 1000);
  // Each constant is valid by itself, as the calls above show; it is the pair of SIM memory with
  // phone storage that is refused.
  EXPECT_EQ(book->GetMemoryStatus(QCL_PB_SIM_MEMORY, QCL_PB_PHONE_STORAGE, &capacity, &used, &free), E_INVALIDARG);
  LONG error = 0;
  book->GetAdapterError(&error);
  EXPECT_EQ(error, QCLSIM_ERROR_BAD_ARGUMENT);
  control_->Remove();

  AttachImage(WriteImage("capacity.json", LegacyImage()));
  // Taken from the service object created for the previous phone, which shows that an object
  // outlives a change of phone and answers for the new one.
  auto legacy = book.As<IQclLegacyPhonebook>();
  ASSERT_EQ(legacy->GetMemoryStatus(QCL_PB_LEGACY_SIM, &capacity, &used, &free), S_OK);
  EXPECT_EQ(capacity, 120);
  ASSERT_EQ(legacy->GetMemoryStatus(QCL_PB_LEGACY_PHONE, &capacity, &used, &free), S_OK);
  EXPECT_EQ(capacity, 100);
}

// One object of every phonebook, caller group and tone interface, taken before any fault is set.
struct PhoneObjects {
  ComPtr<IQclPhonebookService> book;
  ComPtr<IQclLegacyPhonebook> legacy;
  // Set only in the demo pass, as are tones and tone; legacyEntry is set only in the legacy pass.
  // A table row may use just the objects of its own pass.
  ComPtr<IQclPhonebookEntry> entry;
  ComPtr<IQclLegacyPhonebookEntry> legacyEntry;
  // Filled in both passes, through the interface of the generation in use, and the icon is then
  // taken from it.
  ComPtr<IQclCallerGroup> group;
  ComPtr<IQclIcon> icon;
  ComPtr<IQclToneService> toneService;
  ComPtr<IQclToneList> tones;
  ComPtr<IQclTone> tone;
  ComPtr<IQclBulkClearService> clear;
};

struct ObjectCall {
  // Handed to SetFault as it stands, so it has to be the exact name under which the phone knows
  // the operation called in this row.
  const char* operation;
  bool legacy;  // made on the legacy image, else on the demo image
  HRESULT (*call)(PhoneObjects&);
  LONG (*error)(PhoneObjects&);  // the adapter error of the object called
};

// These are separate functions because the adapter error is asked of one particular object.
// Reading it from another one would not show that the fault reached the object that was called.
LONG BookError(PhoneObjects& o) { return AdapterErrorOf(o.book); }
LONG LegacyError(PhoneObjects& o) { return AdapterErrorOf(o.legacy); }
LONG EntryError(PhoneObjects& o) { return AdapterErrorOf(o.entry); }
LONG LegacyEntryError(PhoneObjects& o) { return AdapterErrorOf(o.legacyEntry); }
LONG GroupError(PhoneObjects& o) { return AdapterErrorOf(o.group); }
LONG IconError(PhoneObjects& o) { return AdapterErrorOf(o.icon); }
LONG ToneServiceError(PhoneObjects& o) { return AdapterErrorOf(o.toneService); }
LONG TonesError(PhoneObjects& o) { return AdapterErrorOf(o.tones); }
LONG ToneError(PhoneObjects& o) { return AdapterErrorOf(o.tone); }
LONG ClearError(PhoneObjects& o) { return AdapterErrorOf(o.clear); }

// Shared targets for output values, needed because lambdas without captures cannot use a test's
// locals. Nothing checks what they hold, so one variable may even receive two outputs of the same
// call.
LONG g_long;
BSTR g_text;
BYTE g_byte;
SHORT g_short;
VARIANT_BOOL g_bool;

// One row for each operation, with the call to make and the place to look for its error. Several
// rows would delete or overwrite data if they got through, which is what the check at the end of
// the test relies on. A new row needs its legacy flag to match the image on which its objects are
// filled.
const ObjectCall kObjectCalls[] = {
    {"PhonebookService.ReadEntry", false, [](PhoneObjects& o) {
       LONG location = 1;
       ComPtr<IQclPhonebookEntry> e;
       return o.book->ReadEntry(1, 0, 2, 5, &location, BSTR(u""), &e);
     }, BookError},
    {"PhonebookService.DeleteEntry", false, [](PhoneObjects& o) { return o.book->DeleteEntry(2, 5, 1); }, BookError},
    {"PhonebookService.CreateEntry", false, [](PhoneObjects& o) {
       ComPtr<IQclPhonebookEntry> e;
       return o.book->CreateEntry(&e);
     }, BookError},
    {"PhonebookService.WriteEntry", false, [](PhoneObjects& o) { return o.book->WriteEntry(&g_long, o.entry.Get()); },
     BookError},
    {"PhonebookService.BeginUpdate", false, [](PhoneObjects& o) { return o.book->BeginUpdate(&g_long); }, BookError},
    {"PhonebookService.EndUpdate", false, [](PhoneObjects& o) { return o.book->EndUpdate(1); }, BookError},
    {"PhonebookService.ReadCallerGroup", false, [](PhoneObjects& o) {
       ComPtr<IQclCallerGroup> g;
       return o.book->ReadCallerGroup(1, &g);
     }, BookError},
    {"PhonebookService.WriteCallerGroup", false, [](PhoneObjects& o) { return o.book->WriteCallerGroup(o.group.Get()); },
     BookError},
    {"PhonebookEntry.GetFieldCount", false, [](PhoneObjects& o) { return o.entry->GetFieldCount(&g_long); }, EntryError},
    {"PhonebookEntry.SelectField", false, [](PhoneObjects& o) { return o.entry->SelectField(1); }, EntryError},
    {"PhonebookEntry.GetFieldType", false, [](PhoneObjects& o) { return o.entry->GetFieldType(&g_long); }, EntryError},
    {"PhonebookEntry.GetFieldText", false, [](PhoneObjects& o) { return o.entry->GetFieldText(&g_text); }, EntryError},
    {"PhonebookEntry.GetFieldNumber", false, [](PhoneObjects& o) { return o.entry->GetFieldNumber(&g_long); },
     EntryError},
    {"PhonebookEntry.DeleteField", false, [](PhoneObjects& o) { return o.entry->DeleteField(1); }, EntryError},
    {"PhonebookEntry.AddField", false, [](PhoneObjects& o) { return o.entry->AddField(1, BSTR(u"x"), 0); }, EntryError},
    {"PhonebookEntry.SetStorage", false, [](PhoneObjects& o) { return o.entry->SetStorage(5); }, EntryError},
    {"PhonebookEntry.SetMemory", false, [](PhoneObjects& o) { return o.entry->SetMemory(2); }, EntryError},
    {"CallerGroup.GetId", false, [](PhoneObjects& o) { return o.group->GetId(&g_long); }, GroupError},
    {"CallerGroup.SetId", false, [](PhoneObjects& o) { return o.group->SetId(1); }, GroupError},
    {"CallerGroup.GetName", false, [](PhoneObjects& o) { return o.group->GetName(&g_text); }, GroupError},
    {"CallerGroup.SetName", false, [](PhoneObjects& o) { return o.group->SetName(BSTR(u"x")); }, GroupError},
    {"CallerGroup.GetRingingTone", false, [](PhoneObjects& o) { return o.group->GetRingingTone(&g_long); }, GroupError},
    {"CallerGroup.SetRingingTone", false, [](PhoneObjects& o) { return o.group->SetRingingTone(1); }, GroupError},
    {"CallerGroup.GetIconActive", false, [](PhoneObjects& o) { return o.group->GetIconActive(&g_bool); }, GroupError},
    {"CallerGroup.SetIconActive", false, [](PhoneObjects& o) { return o.group->SetIconActive(0); }, GroupError},
    {"CallerGroup.GetIcon", false, [](PhoneObjects& o) {
       ComPtr<IQclIcon> i;
       return o.group->GetIcon(&i);
     }, GroupError},
    {"CallerGroup.SetIcon", false, [](PhoneObjects& o) { return o.group->SetIcon(o.icon.Get()); }, GroupError},
    {"CallerGroup.GetVibra", false, [](PhoneObjects& o) { return o.group->GetVibra(&g_long); }, GroupError},
    {"CallerGroup.SetVibra", false, [](PhoneObjects& o) { return o.group->SetVibra(0); }, GroupError},
    {"Icon.GetSize", false, [](PhoneObjects& o) { return o.icon->GetSize(&g_long); }, IconError},
    {"Icon.GetByte", false, [](PhoneObjects& o) { return o.icon->GetByte(0, &g_byte); }, IconError},
    {"Icon.SetByte", false, [](PhoneObjects& o) { return o.icon->SetByte(0, 0); }, IconError},
    {"Icon.SetFormat", false, [](PhoneObjects& o) { return o.icon->SetFormat(4, 0, 72, 14); }, IconError},
    {"ToneService.GetToneList", false, [](PhoneObjects& o) {
       ComPtr<IQclToneList> l;
       return o.toneService->GetToneList(&l);
     }, ToneServiceError},
    {"ToneList.GetToneCount", false, [](PhoneObjects& o) { return o.tones->GetToneCount(&g_long); }, TonesError},
    {"ToneList.GetTone", false, [](PhoneObjects& o) {
       ComPtr<IQclTone> t;
       return o.tones->GetTone(0, &t);
     }, TonesError},
    {"Tone.GetToneId", false, [](PhoneObjects& o) { return o.tone->GetToneId(&g_short); }, ToneError},
    {"Tone.GetToneFlag", false, [](PhoneObjects& o) { return o.tone->GetToneFlag(&g_short); }, ToneError},
    {"BulkClearService.SendRequest", false, [](PhoneObjects& o) {
       // The request is left zeroed, yet the test expects the fault's code, so the fault has to
       // decide before the contents are judged.
       QclRequest request{};
       QclReplySelector selector{};
       QclReply reply{};
       return o.clear->SendRequest(&request, 1, &selector, &reply, &g_long);
     }, ClearError},
    {"LegacyPhonebook.ReadEntry", true, [](PhoneObjects& o) {
       ComPtr<IQclLegacyPhonebookEntry> e;
       return o.legacy->ReadEntry(2, 1, &e);
     }, LegacyError},
    {"LegacyPhonebook.GetCapabilities", true, [](PhoneObjects& o) {
       return o.legacy->GetCapabilities(&g_long, &g_bool, &g_long);
     }, LegacyError},
    {"LegacyPhonebook.ReadCallerGroup", true, [](PhoneObjects& o) {
       ComPtr<IQclCallerGroup> g;
       return o.legacy->ReadCallerGroup(0, &g);
     }, LegacyError},
    {"LegacyPhonebook.WriteCallerGroup", true, [](PhoneObjects& o) { return o.legacy->WriteCallerGroup(o.group.Get()); },
     LegacyError},
    {"LegacyPhonebookEntry.GetName", true, [](PhoneObjects& o) { return o.legacyEntry->GetName(&g_text); },
     LegacyEntryError},
    {"LegacyPhonebookEntry.GetNumber", true, [](PhoneObjects& o) { return o.legacyEntry->GetNumber(&g_text); },
     LegacyEntryError},
    {"LegacyPhonebookEntry.GetGroup", true, [](PhoneObjects& o) { return o.legacyEntry->GetGroup(&g_long); },
     LegacyEntryError},
};

// Takes every object first and then faults one operation at a time, so that no fault can get in
// the way of the preparation. Each row must return the injected HRESULT and leave its own number
// on the object called.
TEST_F(SimTest, FaultsReachEveryPhonebookAndToneOperationAndChangeNothing) {
  for (const bool legacy : {false, true}) {
    AttachImage(WriteImage("object-faults.json", legacy ? LegacyImage() : DemoImage()));
    // Declared inside the loop, so each pass starts with empty pointers and holds no objects from
    // the previous phone.
    PhoneObjects o;
    o.book = Service<IQclPhonebookService>(CLSID_QclPhonebookService);
    o.legacy = o.book.As<IQclLegacyPhonebook>();
    o.toneService = Create<IQclToneService>(CLSID_QclToneService);
    o.clear = Create<IQclBulkClearService>(CLSID_QclBulkClearService);
    if (legacy) {
      ASSERT_EQ(o.legacy->ReadEntry(QCL_PB_LEGACY_PHONE, 1, &o.legacyEntry), S_OK);
      ASSERT_EQ(o.legacy->ReadCallerGroup(0, &o.group), S_OK);
    } else {
      // The same entry, location 1 of phone memory, is the one the DeleteEntry row later aims at.
      LONG location = 1;
      ASSERT_EQ(o.book->ReadEntry(1, 0, 2, 5, &location, BSTR(u""), &o.entry), S_OK);
      ASSERT_EQ(o.entry->SelectField(1), S_OK);
      ASSERT_EQ(o.book->ReadCallerGroup(1, &o.group), S_OK);
      ASSERT_EQ(o.toneService->GetToneList(&o.tones), S_OK);
      ASSERT_EQ(o.tones->GetTone(0, &o.tone), S_OK);
    }
    // Shared by both branches, since a group from either interface offers the same icon call.
    ASSERT_EQ(o.group->GetIcon(&o.icon), S_OK);
    // Raised before each use, so the first row gets 6001 and no two rows of a pass share a number.
    // An error left over from an earlier row on the same object can then not pass for the new one.
    LONG number = 6000;
    for (const ObjectCall& c : kObjectCalls) {
      if (c.legacy != legacy) continue;
      ++number;
      // The fault fires once, so the call in the next line uses it up and the error query and the
      // following rows run undisturbed.
      ASSERT_EQ(control_->SetFault(BSTR(Utf8ToUtf16(c.operation)), 1, kFault, number), S_OK);
      EXPECT_EQ(c.call(o), kFault) << c.operation;
      EXPECT_EQ(c.error(o), number) << c.operation;
    }
    if (!legacy) {
      // All 12 entries are still counted although the table has called DeleteEntry, so a faulted
      // call stops before it does its work.
      EXPECT_EQ(UsedOf(o.book, kPhoneMemory), 12);
      ComPtr<IQclCallerGroup> group;
      // Read again from the slot, because the table has called SetName on the old object and
      // WriteCallerGroup with it; neither may have reached the phone.
      ASSERT_EQ(o.book->ReadCallerGroup(1, &group), S_OK);
      BSTR name;
      group->GetName(&name);
      EXPECT_EQ(name, BSTR(u"Family"));
    }
    control_->Remove();
  }
}

}  // namespace
}  // namespace qclsim_test
