// The WAP, GPRS and Bluetooth stores of the phone image. They hold the raw values the services
// hand out; the engine converts them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"
#include "qclsim/ImageNode.h"

namespace tsl::qclsim {

// Every value any bearer type has; a bearer type's detail interface reaches its own ones.
struct WapBearerData {
  std::u16string destAddress, gatewayAddress, userName, password;
  LONG authType = 0, dataCallType = 0, analogCallSpeed = 0, isdnCallSpeed = 1, loginType = 1, postDialWindow = 0,
       contextOpenType = 1, destAddressType = 0;
};

struct WapBearerEntry {
  LONG session = 0, type = 0;
  WapBearerData data;
  std::vector<std::string> keys;  // the values the image named, in its order: saved the same way
};

struct WapGroupData {
  std::u16string name, homepage;
  LONG sessionSecurity = 0, sessionType = 0, bearerType = 0, status = 0;
  BYTE activeClBearer = 0, activeCoBearer = 0;
  // The (session type, bearer type) combinations the group has, in the image's order.
  std::vector<WapBearerEntry> bearers;
  WapBearerEntry* FindBearer(LONG session, LONG type);
};

struct WapBookmarkData {
  SHORT id = 0;
  std::u16string title, url;
  LONG status = 0;
};

class CWapSection {
 public:
  static constexpr const char* kName = "wap";
  static constexpr bool kRequired = false;
  void Load(const CImageNode& node);
  void SaveTo(Json& image) const;
  // A change made on a phone whose image had no such section: it is written from now on.
  void MarkPresent() { present_ = true; }

  std::vector<WapGroupData> groups;  // group numbers 0 .. size-1
  BYTE activeGroup = 0;
  std::vector<WapBookmarkData> bookmarks;  // in the phone's order
  // The identifier a new bookmark gets: one no bookmark has, or none when all are taken.
  std::optional<SHORT> FreeBookmarkId() const;

 private:
  bool present_ = false;
};

struct GprsGroupData {
  std::u16string accessPointName, setName;
  BYTE activeSetValue = 0;
};

class CGprsSection {
 public:
  static constexpr const char* kName = "gprs";
  static constexpr bool kRequired = false;
  void Load(const CImageNode& node);
  void SaveTo(Json& image) const;
  // A change made on a phone whose image had no such section: it is written from now on.
  void MarkPresent() { present_ = true; }

  GprsGroupData active;
  std::vector<GprsGroupData> groups;  // indices 0 .. size-1

 private:
  bool present_ = false;
};

struct BluetoothSettingData {
  bool active = false;
  LONG visibility = 0;
  std::u16string deviceName;
};

class CBluetoothSection {
 public:
  static constexpr const char* kName = "bluetooth";
  static constexpr bool kRequired = false;
  void Load(const CImageNode& node);
  void SaveTo(Json& image) const;
  // A change made on a phone whose image had no such section: it is written from now on.
  void MarkPresent() { present_ = true; }

  BluetoothSettingData settings;
  bool hasDeviceName = true;  // false: the phone refuses setting 2

 private:
  bool present_ = false;
};

}  // namespace tsl::qclsim
