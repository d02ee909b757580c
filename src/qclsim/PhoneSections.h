// The sections of a phone image, one class each. A section reads its part of the image
// (refusing what it does not know), answers the services that use it, and writes its part
// back. The image's top-level keys are exactly the sections' names plus "version".
//
// To add a store to the phone: write a class with kName, kRequired, Load(const CImageNode&)
// and SaveTo(Json&) here (or in a file of its own), add it to PhoneState's list in
// PhoneModel.h, and document it in data/phones/SCHEMA.md.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "qclsim/FaultTable.h"
#include "qclsim/ImageNode.h"

namespace tsl::qclsim {

class CIdentitySection {
 public:
  static constexpr const char* kName = "identity";
  static constexpr bool kRequired = true;
  void Load(const CImageNode& node);
  void SaveTo(Json& image) const;

  std::string productCode;
  std::string imei;
  std::string phoneId;
  bool legacy = false;

 private:
  bool legacyWritten_ = false;  // written back only when the image stated it
};

class CConnectionSection {
 public:
  static constexpr const char* kName = "connection";
  static constexpr bool kRequired = true;
  void Load(const CImageNode& node);
  void SaveTo(Json& image) const;

  // Which kinds of network the phone speaks; a dual phone (5) speaks both.
  bool IsGsm() const { return networkType == 1 || networkType == 5 || networkType == 6; }
  bool IsTdma() const { return networkType == 2 || networkType == 5; }

  LONG networkType = 0;
  LONG mediaType = 0;
  LONG port = 1;
};

// The phone's clock runs on from the time the image gives, as an offset from the host's clock.
class CClockSection {
 public:
  static constexpr const char* kName = "clock";
  static constexpr bool kRequired = false;
  void Load(const CImageNode& node);
  void SaveTo(Json& image) const;

  DATE Now() const;
  void Set(DATE value);

 private:
  bool present_ = false;  // without a clock in the image the phone keeps the host's time
  double offsetDays_ = 0.0;
};

// The tone service's list of ringing tones, in the phone's order.
class CToneSection {
 public:
  static constexpr const char* kName = "tones";
  static constexpr bool kRequired = false;
  void Load(const CImageNode& node);
  void SaveTo(Json& image) const;

  struct Tone {
    SHORT id = 0;
    SHORT flag = 1;  // 0: the tone must not be used
  };
  std::vector<Tone> tones;

 private:
  bool present_ = false;
};

// Faults and delays the image asks for. They are configuration, not phone state: the section
// is written back as it was read.
class CFaultsSection {
 public:
  static constexpr const char* kName = "faults";
  static constexpr bool kRequired = false;
  void Load(const CImageNode& node);
  void SaveTo(Json& image) const;

  void ApplyTo(CFaultTable& table) const;

 private:
  struct Entry {
    std::string operation;
    std::optional<Fault> fault;
    LONG delayMs = 0;
  };
  std::vector<Entry> entries_;
  Json raw_;
};

// The host's local time as an OLE DATE.
DATE HostNow();
// "YYYY-MM-DDTHH:MM:SS", the form the image uses.
std::string FormatImageTime(DATE value);
std::optional<DATE> ParseImageTime(const std::string& text);

}  // namespace tsl::qclsim
