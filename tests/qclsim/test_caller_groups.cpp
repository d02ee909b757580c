// Caller groups with their icons, the bulk clear and the tone list on the simulated phone.
#include <array>

#include "PhonebookHelpers.h"
#include "platform/com.h"

namespace qclsim_test {
namespace {

using Json = nlohmann::ordered_json;

// Attaches phone images built from JSON, drives the phonebook, icon, bulk clear and tone
// interfaces on them, and compares the answers with what each image holds. The fixture keeps the
// phonebook service and the legacy interface obtained from it, and a table of the two generations
// lets one test body run on both. Changes travel in steps: an icon edit reaches its group through
// SetIcon, and a group edit reaches the phone through a write. A test that attaches a second image
// removes the first phone beforehand.
const std::vector<std::string> kGroupNames = {"Family", "VIP", "Friends", "Business", "Other"};

// EXPECT is used because the ASSERT macros compile only in functions that return void.
std::string NameOf(const ComPtr<IQclCallerGroup>& group) {
  BSTR name;
  EXPECT_EQ(group->GetName(&name), S_OK);
  return Utf16ToUtf8(name.str());
}

std::vector<BYTE> BytesOf(const ComPtr<IQclIcon>& icon) {
  LONG size = 0;
  EXPECT_EQ(icon->GetSize(&size), S_OK);
  // The buffer gets its full size before the loop, as each GetByte call writes straight into its
  // element.
  std::vector<BYTE> bytes(static_cast<std::size_t>(size));
  for (LONG i = 0; i < size; ++i) EXPECT_EQ(icon->GetByte(i, &bytes[static_cast<std::size_t>(i)]), S_OK);
  return bytes;
}

ComPtr<IQclIcon> IconOf(const ComPtr<IQclCallerGroup>& group) {
  ComPtr<IQclIcon> icon;
  EXPECT_EQ(group->GetIcon(&icon), S_OK);
  return icon;
}

// The phonebook service's and the legacy interface's caller group calls, side by side.
struct GroupAccess {
  const char* what;
  bool legacy;
  // Five groups therefore occupy slots 1 to 5 on a current model and 0 to 4 on a legacy one.
  LONG firstSlot;
  // Reported for the slot just after the last group; a slot before the first gives a different
  // error on both generations.
  LONG endError;
};

const GroupAccess kGenerations[] = {
    {"current model", false, 1, QCL_ERROR_END_OF_ENTRIES},
    {"legacy model", true, 0, QCL_ERROR_GROUP_NOT_FOUND},
};

class CallerGroups : public SimTest {
 protected:
  // Replaces both pointers, so a test may call it again for another image once the earlier phone
  // is removed.
  void Attach(const Json& image) {
    AttachImage(WriteImage("groups.json", image));
    book_ = Service<IQclPhonebookService>(CLSID_QclPhonebookService);
    legacy_ = book_.As<IQclLegacyPhonebook>();
  }
  HRESULT Read(const GroupAccess& access, LONG slot, ComPtr<IQclCallerGroup>& group) {
    return access.legacy ? legacy_->ReadCallerGroup(slot, &group) : book_->ReadCallerGroup(slot, &group);
  }
  HRESULT Write(const GroupAccess& access, const ComPtr<IQclCallerGroup>& group) {
    return access.legacy ? legacy_->WriteCallerGroup(group.Get()) : book_->WriteCallerGroup(group.Get());
  }
  // Asks through the same interface that Read and Write used for this generation.
  LONG Error(const GroupAccess& access) { return access.legacy ? AdapterErrorOf(legacy_) : AdapterErrorOf(book_); }

  ComPtr<IQclPhonebookService> book_;
  ComPtr<IQclLegacyPhonebook> legacy_;
};

TEST_F(CallerGroups, SlotsCountFromOneOnCurrentModelsAndFromZeroOnLegacyOnes) {
  for (const GroupAccess& access : kGenerations) {
    SCOPED_TRACE(access.what);
    Attach(access.legacy ? LegacyImage() : DemoImage());
    std::vector<std::string> names;
    ComPtr<IQclCallerGroup> group;
    LONG slot = access.firstSlot;
    // The first failing read ends the loop, with slot one past the last group: 6 on the current
    // model, 5 on the legacy one.
    for (; SUCCEEDED(Read(access, slot, group)); ++slot) {
      LONG id = -1;
      EXPECT_EQ(group->GetId(&id), S_OK);
      EXPECT_EQ(id, slot);
      names.push_back(NameOf(group));
    }
    EXPECT_EQ(names, kGroupNames);
    EXPECT_EQ(Error(access), access.endError);
    // The pointer still held the last good group before the failing read, so this shows that a
    // failure leaves it empty.
    EXPECT_FALSE(group);
    // This asks for slot 0 on the current model and slot -1 on the legacy one.
    EXPECT_EQ(Read(access, access.firstSlot - 1, group), E_FAIL);
    EXPECT_EQ(Error(access), QCL_ERROR_NO_SUCH_GROUP);
    control_->Remove();
  }
}

TEST_F(CallerGroups, CountAndCapabilitiesFollowTheImage) {
  Attach(DemoImage());
  // Free starts at -1 so that the expected 0 must have been written by the call.
  LONG capacity = 0, used = 0, free = -1;
  ASSERT_EQ(book_->GetMemoryStatus(QCL_PB_PHONE_MEMORY, QCL_PB_GROUP_STORAGE, &capacity, &used, &free), S_OK);
  EXPECT_EQ(used, 5);
  EXPECT_EQ(free, 0);
  control_->Remove();

  for (const bool withGroups : {true, false}) {
    Json image = LegacyImage();
    // Dropping the whole section, not just emptying it, is what turns the group support off.
    if (!withGroups) image["phonebook"].erase("callerGroups");
    Attach(image);
    LONG memories = 0, count = -1;
    // 1 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so either expected answer proves that
    // the value was set.
    VARIANT_BOOL supported = 1;
    ASSERT_EQ(legacy_->GetCapabilities(&memories, &supported, &count), S_OK);
    EXPECT_EQ(memories, 2);
    EXPECT_EQ(supported, withGroups ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(count, withGroups ? 5 : 0);
    ComPtr<IQclCallerGroup> group;
    EXPECT_EQ(legacy_->ReadCallerGroup(0, &group), withGroups ? S_OK : E_FAIL);
    control_->Remove();
  }
}

TEST_F(CallerGroups, ChangesReachTheSlotOnlyWhenTheGroupIsWritten) {
  for (const GroupAccess& access : kGenerations) {
    SCOPED_TRACE(access.what);
    Attach(access.legacy ? LegacyImage() : DemoImage());
    // The second group in either numbering, slot 2 or slot 1, so its old name is kGroupNames[1]
    // both times.
    const LONG slot = access.firstSlot + 1;
    ComPtr<IQclCallerGroup> group;
    ASSERT_EQ(Read(access, slot, group), S_OK);
    EXPECT_EQ(group->SetName(BSTR(u"Team")), S_OK);
    EXPECT_EQ(group->SetRingingTone(11), S_OK);
    EXPECT_EQ(group->SetIconActive(VARIANT_TRUE), S_OK);
    EXPECT_EQ(group->SetVibra(3), S_OK);
    // Setting the id the group already has is accepted; only a different one is refused.
    EXPECT_EQ(group->SetId(slot), S_OK);
    EXPECT_EQ(group->SetId(slot + 1), E_INVALIDARG);  // groups are not renumbered
    EXPECT_EQ(AdapterErrorOf(group), QCLSIM_ERROR_BAD_ARGUMENT);

    // A second object read while the edits are pending still shows the old name, so the setters
    // touch only the object in hand.
    ComPtr<IQclCallerGroup> before;
    ASSERT_EQ(Read(access, slot, before), S_OK);
    EXPECT_EQ(NameOf(before), kGroupNames[1]);

    ASSERT_EQ(Write(access, group), S_OK);
    ComPtr<IQclCallerGroup> after;
    ASSERT_EQ(Read(access, slot, after), S_OK);
    EXPECT_EQ(NameOf(after), "Team");
    LONG tone = 0, vibra = 0;
    VARIANT_BOOL active = 0;
    EXPECT_EQ(after->GetRingingTone(&tone), S_OK);
    EXPECT_EQ(after->GetIconActive(&active), S_OK);
    EXPECT_EQ(after->GetVibra(&vibra), S_OK);
    EXPECT_EQ(tone, 11);
    EXPECT_EQ(active, VARIANT_TRUE);
    EXPECT_EQ(vibra, 3);
    // The slot before the written one must keep its name, which would expose a write that is off
    // by one.
    ComPtr<IQclCallerGroup> neighbour;
    ASSERT_EQ(Read(access, access.firstSlot, neighbour), S_OK);
    EXPECT_EQ(NameOf(neighbour), kGroupNames[0]);
    control_->Remove();
  }
}

TEST_F(CallerGroups, IconsComeFromTheImageAndGrowWhenWrittenPastTheirSize) {
  Attach(DemoImage());
  ComPtr<IQclCallerGroup> group;
  ASSERT_EQ(book_->ReadCallerGroup(1, &group), S_OK);
  const ComPtr<IQclIcon> icon = IconOf(group);
  const std::vector<BYTE> bytes = BytesOf(icon);
  // Four header bytes plus one bit per pixel: 72 * 14 = 1008 bits, or 126 bytes, 130 in all.
  ASSERT_EQ(bytes.size(), 4u + 72u * 14u / 8u);
  EXPECT_EQ((std::vector<BYTE>(bytes.begin(), bytes.begin() + 4)), (std::vector<BYTE>{0, 72, 14, 1}));
  BYTE b = 0;
  // The last valid index is 129, so 130 is the first one refused.
  EXPECT_EQ(icon->GetByte(static_cast<LONG>(bytes.size()), &b), E_INVALIDARG);
  EXPECT_EQ(AdapterErrorOf(icon), QCLSIM_ERROR_BAD_ARGUMENT);

  // An icon written with more bytes than it had takes them all; a changed icon reaches the
  // group by SetIcon only.
  ASSERT_EQ(icon->SetFormat(4, 0, 72, 14), S_OK);
  // The first 130 writes replace existing bytes; those from index 130 on each lie past the old end
  // and extend the icon.
  for (LONG i = 0; i < 200; ++i) ASSERT_EQ(icon->SetByte(i, static_cast<BYTE>(i)), S_OK);
  // The group still hands out the original bytes, so the icon from GetIcon is separate from the
  // one the group keeps.
  EXPECT_EQ(BytesOf(IconOf(group)), bytes);
  ASSERT_EQ(group->SetIcon(icon.Get()), S_OK);
  ASSERT_EQ(book_->WriteCallerGroup(group.Get()), S_OK);
  ComPtr<IQclCallerGroup> reread;
  ASSERT_EQ(book_->ReadCallerGroup(1, &reread), S_OK);
  // Read through a fresh group object, so the bytes come from the slot and not from the edited
  // group.
  const std::vector<BYTE> written = BytesOf(IconOf(reread));
  ASSERT_EQ(written.size(), 200u);
  EXPECT_EQ(written[199], 199);
  EXPECT_EQ(icon->SetByte(-1, 0), E_INVALIDARG);
  EXPECT_EQ(icon->SetFormat(4, 0, 0, 14), E_INVALIDARG);
}

// The phonebook clear request as the engine sends it, with one part changed by `edit`.
HRESULT SendClear(const ComPtr<IQclBulkClearService>& clear, void (*edit)(QclRequest&, QclReplySelector&, LONG&),
                  std::vector<BYTE>* replyBytes) {
  // The request carries only a pointer to these bytes; its length field of 2 must match the array.
  static constexpr std::array<BYTE, 2> kData = {0x19, 0x03};
  QclRequest request{0, 3, 1, 0, 2, kData.data()};
  QclReplySelector selector{3, 0x1A, {0, 0}, 0};
  LONG count = 1;
  // The edit sees a request that is valid as it stands, so a refusal can be put down to the one
  // part it changes.
  if (edit != nullptr) edit(request, selector, count);
  QclReply reply{7, 7, nullptr};
  // Starting at -1 shows that the service sets the result in both cases: 1 on success and 0 on
  // failure.
  LONG result = -1;
  const HRESULT hr = clear->SendRequest(&request, count, &selector, &reply, &result);
  if (replyBytes != nullptr && reply.data != nullptr) replyBytes->assign(reply.data, reply.data + reply.length);
  EXPECT_EQ(result, SUCCEEDED(hr) ? 1 : 0);
  EXPECT_EQ(reply.data != nullptr, SUCCEEDED(hr));
  // The caller owns the reply buffer, which is copied above before it is freed. CoTaskMemFree
  // accepts null, so a failed call needs no branch.
  CoTaskMemFree(reply.data);
  return hr;
}

TEST_F(CallerGroups, BulkClearEmptiesThePhoneMemoryAndResetsEveryGroupButLeavesTheSim) {
  Attach(DemoImage());
  auto clear = Create<IQclBulkClearService>(CLSID_QclBulkClearService);
  ASSERT_TRUE(clear);
  std::vector<BYTE> reply;
  ASSERT_EQ(SendClear(clear, nullptr, &reply), S_OK);
  EXPECT_EQ(reply, (std::vector<BYTE>{0x19, 0x00}));
  EXPECT_EQ(UsedOf(book_, kPhoneMemory), 0);
  // The SIM keeps its 6 entries, as the clear covers phone memory only.
  EXPECT_EQ(UsedOf(book_, kSimMemory), 6);

  for (LONG slot = 1; slot <= 5; ++slot) {
    ComPtr<IQclCallerGroup> group;
    ASSERT_EQ(book_->ReadCallerGroup(slot, &group), S_OK);
    EXPECT_EQ(NameOf(group), "");
    // None of these start values, nor the -1 (VARIANT_TRUE) below, equals the cleared one, so a
    // getter that writes nothing is noticed.
    LONG tone = -1, vibra = -1;
    VARIANT_BOOL active = -1;
    group->GetRingingTone(&tone);
    group->GetIconActive(&active);
    group->GetVibra(&vibra);
    EXPECT_EQ(tone, 0);
    EXPECT_EQ(active, VARIANT_FALSE);
    EXPECT_EQ(vibra, 0);
    // A cleared icon keeps the 130 bytes of a 72 by 14 picture: the four header bytes stay and the
    // 126 picture bytes are zero.
    std::vector<BYTE> blank(130, 0);
    blank[1] = 72;
    blank[2] = 14;
    blank[3] = 1;
    EXPECT_EQ(BytesOf(IconOf(group)), blank);
  }
}

using ClearEdit = void (*)(QclRequest&, QclReplySelector&, LONG&);

const std::pair<const char*, ClearEdit> kUnknownRequests[] = {
    {"two requests", [](QclRequest&, QclReplySelector&, LONG& count) { count = 2; }},
    {"other resource", [](QclRequest& r, QclReplySelector&, LONG&) { r.resource = 4; }},
    {"short data", [](QclRequest& r, QclReplySelector&, LONG&) { r.length = 1; }},
    {"other function", [](QclRequest& r, QclReplySelector&, LONG&) {
       // Static, because SendClear reads the data after this lambda has returned.
       static constexpr std::array<BYTE, 2> kOther = {0x19, 0x04};
       r.data = kOther.data();
     }},
    {"other reply", [](QclRequest&, QclReplySelector& s, LONG&) { s.message = 0x1B; }},
};

TEST_F(CallerGroups, UnknownRequestsClearNothing) {
  Attach(DemoImage());
  auto clear = Create<IQclBulkClearService>(CLSID_QclBulkClearService);
  for (const auto& [what, edit] : kUnknownRequests) {
    EXPECT_EQ(SendClear(clear, edit, nullptr), E_INVALIDARG) << what;
    EXPECT_EQ(AdapterErrorOf(clear), QCLSIM_ERROR_BAD_ARGUMENT) << what;
  }
  // Counted after all the refusals, so one that still cleared the memory would show here.
  EXPECT_EQ(UsedOf(book_, kPhoneMemory), 12);
  control_->Remove();

  Attach(LegacyImage());
  // The unedited request is used, so the refusal comes from the legacy model and not from the
  // contents.
  EXPECT_EQ(SendClear(clear, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(clear), QCLSIM_ERROR_NOT_SUPPORTED);
}

TEST_F(CallerGroups, ToneListGivesTheImageTonesInOrder) {
  Attach(DemoImage());
  auto tones = Create<IQclToneService>(CLSID_QclToneService);
  ComPtr<IQclToneList> list;
  ASSERT_EQ(tones->GetToneList(&list), S_OK);
  LONG count = 0;
  ASSERT_EQ(list->GetToneCount(&count), S_OK);
  std::vector<std::pair<SHORT, SHORT>> read;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IQclTone> tone;
    ASSERT_EQ(list->GetTone(i, &tone), S_OK);
    // Flags of 0 and 1 both occur in the list, so -1 marks one that was not filled in.
    SHORT id = 0, flag = -1;
    EXPECT_EQ(tone->GetToneId(&id), S_OK);
    EXPECT_EQ(tone->GetToneFlag(&flag), S_OK);
    read.emplace_back(id, flag);
  }
  EXPECT_EQ(read, (std::vector<std::pair<SHORT, SHORT>>{
                      {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 0}, {7, 1}, {8, 1}, {9, 0}, {10, 1}, {11, 1}, {12, 1}}));
  ComPtr<IQclTone> past;
  // Indexes run from 0, so count itself is the first one out of range.
  EXPECT_EQ(list->GetTone(count, &past), E_INVALIDARG);
  control_->Remove();

  Json image = DemoImage();
  // An image without tones still gives a list, only an empty one; the failure further down is kept
  // for models that have no tone service.
  image.erase("tones");
  Attach(image);
  ASSERT_EQ(tones->GetToneList(&list), S_OK);
  ASSERT_EQ(list->GetToneCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  control_->Remove();

  Attach(LegacyImage());
  EXPECT_EQ(tones->GetToneList(&list), E_FAIL);
  EXPECT_EQ(AdapterErrorOf(tones), QCLSIM_ERROR_NOT_SUPPORTED);
}

}  // namespace
}  // namespace qclsim_test
