// The one simulated phone of the process: the image it was loaded from, the sections that
// hold its state, the faults, and the notification thread. Everything is guarded by one
// (recursive) lock; CCall holds it for a service call.
#pragma once

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "platform/hresult.h"
#include "qclsim/AdvancedSections.h"
#include "qclsim/CalendarSections.h"
#include "qclsim/FaultTable.h"
#include "qclsim/ImageLock.h"
#include "qclsim/ImageNode.h"
#include "qclsim/ImageParser.h"
#include "qclsim/ImageWriter.h"
#include "qclsim/Notifier.h"
#include "qclsim/PhoneSections.h"
#include "qclsim/PhonebookSection.h"
// Settings and MMS.
#include "qclsim/MmsSection.h"
#include "qclsim/SettingsSection.h"
// Notes, to-do list and voice memos.
#include "qclsim/NotepadSection.h"
#include "qclsim/TodoSection.h"
#include "qclsim/VoiceMemoSection.h"
// Messages.
#include "qclsim/MessageSection.h"
// SMS settings.
#include "qclsim/SmsSettingsSection.h"
// FM radio.
#include "qclsim/RadioSection.h"
// Profiles.
#include "qclsim/ProfileSection.h"

namespace tsl::qclsim {

// The stores of the phone; each is one top-level section of the image.
template <class... Sections>
class CSectionList {
 public:
  template <class S>
  S& Get() { return std::get<S>(sections_); }
  template <class S>
  const S& Get() const { return std::get<S>(sections_); }

  // Lets the sections with long lists take their elements while the image is parsed.
  void Capture(CImageParser& parser) { (CaptureFor(parser, Get<Sections>()), ...); }
  // Reads a whole image; "version" and the sections' names are its only keys.
  void Load(const Json& image) {
    const CImageNode root(image, "");
    if (!image.is_object()) root.FailHere("expected an object");
    for (const auto& [key, value] : image.items()) {
      if (key != "version" && ((key != Sections::kName) && ...)) root.Fail(key, "unknown field");
    }
    if (root.Integer("version", 0, 0x7FFFFFFF) != 1) root.Fail("version", "this simulator reads version 1 only");
    (LoadSection(root, Get<Sections>()), ...);
  }
  // The whole image as compact JSON text, its sections in the list's order.
  void Save(CImageWriter& out) const {
    out.BeginObject();
    out.Key("version");
    out.Value(1LL);
    (SaveSection(out, Get<Sections>()), ...);
    out.EndObject();
  }

 private:
  template <class S>
  static void CaptureFor(CImageParser& parser, S& section) {
    if constexpr (requires { section.Capture(parser); }) section.Capture(parser);
  }
  // A section saves by SaveTo(Json&) into a tree of its own, or writes itself as text when it
  // offers WriteTo(CImageWriter&) (for the large ones).
  template <class S>
  static void SaveSection(CImageWriter& out, const S& section) {
    if constexpr (requires { section.WriteTo(out); }) {
      section.WriteTo(out);
    } else {
      Json part = Json::object();
      section.SaveTo(part);
      for (const auto& [key, value] : part.items()) {
        out.Key(key);
        out.Tree(value);
      }
    }
  }

  template <class S>
  static void LoadSection(const CImageNode& root, S& section) {
    if (root.Has(S::kName)) {
      section.Load(root.Child(S::kName));
    } else if (S::kRequired) {
      root.Fail(S::kName, "missing");
    }
  }

  std::tuple<Sections...> sections_;
};

using PhoneState = CSectionList<CIdentitySection, CConnectionSection, CClockSection, CPhonebookSection, CToneSection,
                              // Profiles.
                              CProfileSection,
                              // Settings and MMS.
                              CSettingsSection, CMmsSection,
                              // Notes, to-do list and voice memos.
                              CTodoSection, CNotepadSection, CVoiceMemoSection,
                              // calendar
                              CCalendarServiceSection, CIndexedCalendarSection, CLegacyCalendarSection,
                              CWapSection, CGprsSection, CBluetoothSection,
                              // FM radio
                              CRadioSection,
                              // messages
                              CMessageSection,
                              // SMS settings
                              CSmsSettingsSection,
                              CFaultsSection>;

// A failure of the simulator itself (an image that cannot be read or written), with the
// HRESULT and the message the control interface reports.
class CSimError : public std::runtime_error {
 public:
  CSimError(HRESULT hr, const std::string& message) : std::runtime_error(message), hr_(hr) {}
  HRESULT Result() const noexcept { return hr_; }

 private:
  HRESULT hr_;
};

// An image that could not be saved, with the adapter error the call that made the change
// answers.
class CSaveError : public CSimError {
 public:
  CSaveError(HRESULT hr, const std::string& message, LONG adapterError)
      : CSimError(hr, message), adapterError_(adapterError) {}
  LONG AdapterError() const noexcept { return adapterError_; }

 private:
  LONG adapterError_;
};

// The reason a change was not kept, as the calling thread's error object. The thread's next call
// on the phone takes it away again, so that no later failure is reported with it.
void ReportSaveError(const CSaveError& error);
void ForgetSaveError();

class CPhoneModel {
 public:
  static CPhoneModel& Instance();
  ~CPhoneModel();  // saves what changed

  std::recursive_mutex& Mutex() { return mutex_; }
  CNotifier& Notifier() { return notifier_; }

  // Under the lock.
  bool Attached() const { return state_.has_value(); }
  PhoneState& State() { return *state_; }
  // A call changed the phone. The first change of a piece of work is saved at once, and so is
  // every change while saves fail (and, with `now`, this one), so that a call whose change the
  // phone cannot keep fails with CSaveError; the others are saved when the work is over.
  void Changed(bool now = false);
  // Counts a call; the first of each name stops the process if no operation table lists it.
  void CountCall(std::string_view operation);
  LONG CallCount(const std::string& operation) const;
  LONG DelayOf(std::string_view operation) const;
  std::optional<Fault> TakeFault(std::string_view operation);
  // Whether any fault or delay is set at all; without one a call looks nothing up.
  bool HasFaults() const { return controlFaults_.HasFaults() || imageFaults_.HasFaults(); }
  bool HasDelays() const { return controlFaults_.HasDelays() || imageFaults_.HasDelays(); }
  CFaultTable& ControlFaults() { return controlFaults_; }
  void ClearFaults();

  // Control; each takes the lock itself. Failures throw CSimError.
  void SetImagePath(const std::string& path);
  std::string ImagePath();
  bool Attach();  // false when a phone was attached already
  bool Remove();  // false when none was
  void Flush();
  // Another phone's image kept for this process while it works on a second one (a copy from
  // one phone to another): the lock is held from HoldImageLock to ReleaseImageLock, across the
  // attaches and removals of either image. Throws CSimError when another program has it.
  void HoldImageLock(const std::string& path);
  void ReleaseImageLock(const std::string& path);

  // A terminal manager starts: the configured phone attaches (or, attached already, is
  // announced to this manager alone).
  void StartNotifications(INotifyTarget* target);
  void StopNotifications(INotifyTarget* target);

  // Every simulator object counts itself for the thread that created it; when a thread's
  // last object goes, the work it did is over and what changed is saved.
  void ObjectCreated(std::thread::id creator);
  void ObjectDestroyed(std::thread::id creator);

 private:
  CPhoneModel();
  void SaveLocked();
  // The end of a piece of work: what changed is saved, and the next change saves at once again.
  void SaveAtEndOfWork();
  void SaveQuietly();  // for the moments nobody can be told: the failure goes to stderr
  void TakeImageLock();
  void LetImageLockGo();

  std::recursive_mutex mutex_;
  std::string imagePath_;
  CImageLock imageLock_;  // held from attach to removal: one process per phone
  // The images held by HoldImageLock, by their canonical path; while one of them is attached its
  // lock is in imageLock_, and it comes back here at the removal.
  std::map<std::string, CImageLock> heldLocks_;
  std::string lockKey_;  // the canonical path of the attached image
  std::optional<PhoneState> state_;
  bool changed_ = false;
  bool saveProven_ = false;   // a change of this work was saved at once
  std::string toldFailure_;   // the save failure last written to stderr, until a save succeeds
  CFaultTable imageFaults_;
  CFaultTable controlFaults_;
  // Looked up by the callers' string views, without a string made per call.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, LONG, NameHash, std::equal_to<>> callCounts_;
  // The counter last found for a name, by where the name's text lies (the services name their
  // operations by literals), so that a call mostly finds its counter without hashing the name.
  struct CountSlot {
    const char* text = nullptr;
    const std::string* name = nullptr;
    LONG* count = nullptr;
  };
  std::array<CountSlot, 256> countCache_{};
  std::unordered_map<std::thread::id, long> liveObjects_;
  CNotifier notifier_;  // last member: its thread ends first
};

}  // namespace tsl::qclsim
