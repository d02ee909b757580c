#include "qclsim/PhoneSections.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "platform/oledate.h"
#include "qcl/ModelTraits.h"

namespace tsl::qclsim {

namespace {

// The range test on networkType lets 0 to 6 through, so this list is what shuts out 3 and 4.
constexpr std::array<long, 5> kNetworkTypes = {0, 1, 2, 5, 6};

}  // namespace

// Counts whole seconds since 1970, shifts them by the zone offset in force at that moment
// (daylight saving included) and divides into days. Local noon on 1970-01-02 is 129600 seconds, or
// 1.5 days, which gives 25570.5.
DATE HostNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double localSeconds = static_cast<double>(seconds) + static_cast<double>(local.tm_gmtoff);
  return localSeconds / 86400.0 + 25569.0;  // 1970-01-01 is day 25569 of the OLE calendar
}

std::string FormatImageTime(DATE value) {
  SYSTEMTIME st;
  if (!VariantTimeToSystemTime(value, &st)) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", st.wYear, st.wMonth, st.wDay, st.wHour,
                st.wMinute, st.wSecond);
  return text;
}

std::optional<DATE> ParseImageTime(const std::string& text) {
  // Exactly "YYYY-MM-DDTHH:MM:SS": every field its full width of digits, so "2026-1-2T8:0:0", signs and
  // spaces are refused wherever an image holds a date.
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
  if (text.size() != kShape.size()) return std::nullopt;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return std::nullopt;
  }
  const auto field = [&text](std::size_t at, std::size_t width) {
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  DATE value = 0;
  if (!tsl::platform::PartsToDate(field(0, 4), field(5, 2), field(8, 2), field(11, 2), field(14, 2),
                                  field(17, 2), value)) {
    return std::nullopt;
  }
  return value;
}

void CIdentitySection::Load(const CImageNode& node) {
  node.ExpectObject({"productCode", "imei", "phoneId", "legacy"});
  productCode = node.String("productCode");
  imei = node.String("imei");
  // An empty imei passes: all_of holds for no characters, and the length is tested only when there
  // are some.
  if (!std::all_of(imei.begin(), imei.end(), [](unsigned char c) { return std::isdigit(c); }) ||
      (!imei.empty() && imei.size() != 15)) {
    node.Child("imei").FailHere("expected 15 digits");
  }
  phoneId = node.String("phoneId");
  // Presence is kept apart from the value so that SaveTo does not turn a derived legacy flag into
  // a stated one.
  const std::optional<bool> stated = node.OptionalBool("legacy");
  legacyWritten_ = stated.has_value();
  // A first-generation product code makes a legacy phone unless the image says otherwise.
  legacy = stated.value_or(IsLegacyProductCode(productCode));
}

void CIdentitySection::SaveTo(Json& image) const {
  Json& out = image[kName];
  out["productCode"] = productCode;
  out["imei"] = imei;
  out["phoneId"] = phoneId;
  if (legacyWritten_) out["legacy"] = legacy;
}

void CConnectionSection::Load(const CImageNode& node) {
  node.ExpectObject({"networkType", "mediaType", "port"});
  networkType = node.Integer("networkType", 0, 6);
  if (std::find(kNetworkTypes.begin(), kNetworkTypes.end(), networkType) == kNetworkTypes.end()) {
    node.Child("networkType").FailHere("expected 0, 1, 2, 5 or 6, not " + std::to_string(networkType));
  }
  mediaType = node.Integer("mediaType", 0, 5);
  port = node.OptionalInteger("port", 0, 0x7FFFFFFF).value_or(1);
}

void CConnectionSection::SaveTo(Json& image) const {
  image[kName] = {{"networkType", networkType}, {"mediaType", mediaType}, {"port", port}};
}

void CClockSection::Load(const CImageNode& node) {
  if (!node.Value().is_string()) node.FailHere("expected a string");
  const std::optional<DATE> value = ParseImageTime(node.Value().get<std::string>());
  if (!value) node.FailHere("expected a time as YYYY-MM-DDTHH:MM:SS");
  Set(*value);
}

void CClockSection::SaveTo(Json& image) const {
  // Writes the running clock's time at the moment of saving, not the time that was loaded.
  if (present_) image[kName] = FormatImageTime(Now());
}

DATE CClockSection::Now() const { return HostNow() + offsetDays_; }

// Keeps the difference, so the clock advances with the host. With the host at 45000.0 and a value
// of 45001.5 the offset is 1.5, and six hours later Now gives 45001.75. Setting the clock also
// makes it part of the saved image.
void CClockSection::Set(DATE value) {
  present_ = true;
  offsetDays_ = value - HostNow();
}

void CToneSection::Load(const CImageNode& node) {
  if (!node.Value().is_array()) node.FailHere("expected an array");
  present_ = true;
  for (std::size_t i = 0; i < node.Value().size(); ++i) {
    const CImageNode item = node.Item(i);
    item.ExpectObject({"id", "flag"});
    tones.push_back({static_cast<SHORT>(item.Integer("id", -32768, 32767)),
                     static_cast<SHORT>(item.OptionalInteger("flag", -32768, 32767).value_or(1))});
  }
}

void CToneSection::SaveTo(Json& image) const {
  // Tests present_ and not the list, so an empty array in the image is written back as an empty
  // array.
  if (!present_) return;
  Json list = Json::array();
  for (const Tone& tone : tones) list.push_back({{"id", tone.id}, {"flag", tone.flag}});
  image[kName] = std::move(list);
}

void CFaultsSection::Load(const CImageNode& node) {
  if (!node.Value().is_array()) node.FailHere("expected an array");
  raw_ = node.Value();
  for (std::size_t i = 0; i < node.Value().size(); ++i) {
    const CImageNode item = node.Item(i);
    item.ExpectObject({"operation", "hresult", "adapterError", "times", "delayMs"});
    Entry entry;
    entry.operation = item.String("operation");
    if (entry.operation.empty()) item.Child("operation").FailHere("expected an operation name");
    entry.delayMs = item.OptionalInteger("delayMs", 0, 600000).value_or(0);
    // Any one of the three keys makes the entry a fault; those left out keep their defaults. A
    // delay may stand beside a fault or alone.
    const bool fails = item.Has("hresult") || item.Has("adapterError") || item.Has("times");
    if (fails) {
      Fault fault;
      if (item.Has("hresult")) {
        const CImageNode hr = item.Child("hresult");
        unsigned long bits = 0;
        char* end = nullptr;
        const std::string text = hr.Value().is_string() ? hr.Value().get<std::string>() : std::string();
        if (text.size() > 2 && text.rfind("0x", 0) == 0) bits = std::strtoul(text.c_str() + 2, &end, 16);
        // A null end means the text was no string, lacked "0x" or had nothing after it. The lower
        // bound demands the failure bit of an HRESULT: "0x80004005" passes, "0x00000001" does not.
        if (end == nullptr || *end != '\0' || bits < 0x80000000ul || bits > 0xFFFFFFFFul) {
          hr.FailHere("expected a failure code as a string \"0x8XXXXXXX\"");
        }
        fault.hr = MakeHResult(static_cast<std::uint32_t>(bits));
      }
      fault.adapterError = item.OptionalInteger("adapterError", 0, 0x7FFFFFFF).value_or(0);
      if (item.Has("times")) {
        const CImageNode times = item.Child("times");
        if (times.Value().is_string()) {
          // The word "always" leaves fault.remaining at the default that Fault gives it.
          if (times.Value().get<std::string>() != "always") times.FailHere("expected a count or \"always\"");
        } else {
          fault.remaining = item.Integer("times", 1, 0x7FFFFFFF);
        }
      }
      entry.fault = fault;
    } else if (entry.delayMs == 0) {
      item.FailHere("expected a failure (hresult, adapterError, times) or a delay (delayMs)");
    }
    entries_.push_back(std::move(entry));
  }
}

void CFaultsSection::SaveTo(Json& image) const {
  if (!raw_.is_null()) image[kName] = raw_;
}

void CFaultsSection::ApplyTo(CFaultTable& table) const {
  for (const Entry& entry : entries_) {
    if (entry.fault) table.SetFault(entry.operation, *entry.fault);
    if (entry.delayMs > 0) table.SetDelay(entry.operation, entry.delayMs);
  }
}

}  // namespace tsl::qclsim
