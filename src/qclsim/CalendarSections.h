// The calendar stores of the phone image, one per access path: the calendar service's entries
// ("calendar"), the indexed calendar ("indexedCalendar") and the legacy calendar
// ("legacyCalendar"). An entry is its type code and the raw fields its data object holds, by
// field name; nothing is converted here.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/guid.h"
#include "platform/types.h"
#include "qclsim/ImageNode.h"
#include "qclsim/ImageParser.h"
#include "qclsim/ImageWriter.h"

namespace tsl::qclsim {

enum class CalendarPath { Legacy, Indexed, Service };

// What a field holds: dates as OLE dates, integers, the audio flag, texts.
enum class FieldKind { Date, Integer, Flag, Text };
using FieldValue = std::variant<double, LONG, SHORT, std::u16string>;

struct CalendarFieldLayout {
  const char* name;
  FieldKind kind;
};

// One data-object interface: its name (the prefix of its operations), identifier and fields.
struct CalendarInterfaceLayout {
  const char* name;
  IID iid;
  std::span<const CalendarFieldLayout> fields;

  const CalendarFieldLayout* Find(std::string_view field) const;
};

// The interface that a data object of an entry of this type answers on the path; null for a
// type code the path does not know.
const CalendarInterfaceLayout* CalendarInterfaceFor(CalendarPath path, LONG type);

// Fields keep the order they were first given in, so that a saved image reads as it was written.
struct CalendarRecord {
  LONG type;
  std::vector<std::pair<std::string, FieldValue>> fields;

  const FieldValue* Find(std::string_view name) const;
  void Set(std::string_view name, FieldValue value);
};

// Entries by location, from 1 up (the calendar service's image may also hold negative ones).
class CCalendarStore {
 public:
  CCalendarStore(CalendarPath path, LONG capacity) : path_(path), capacity_(capacity) {}

  LONG Capacity() const { return capacity_; }
  bool Full() const { return static_cast<long long>(entries_.size()) >= capacity_; }
  const std::map<LONG, CalendarRecord>& Entries() const { return entries_; }
  const CalendarRecord* At(LONG location) const;
  // Stores at the lowest free location from 1 and returns it; the store must not be full.
  LONG Store(CalendarRecord record);
  bool Erase(LONG location);
  // Every entry of one type goes.
  bool EraseType(LONG type);

  // minLocation: the lowest location the image may name.
  void Load(const CImageNode& node, LONG minLocation);
  // The entries of the list at `path` are taken one by one as the image is parsed, so that the
  // image never holds them as a tree; Load then finds the list empty and keeps them.
  void Capture(CImageParser& parser, std::string path, LONG minLocation);
  void WriteTo(CImageWriter& out) const;

 private:
  void Take(const CImageNode& entry, LONG minLocation);

  CalendarPath path_;
  LONG capacity_;
  std::map<LONG, CalendarRecord> entries_;
  LONG firstFree_ = 1;  // every location from 1 below it holds an entry
  long long next_ = 1;  // the location of an entry that names none
  bool captured_ = false;
};

class CCalendarServiceSection {
 public:
  static constexpr const char* kName = "calendar";
  static constexpr bool kRequired = false;
  void Capture(CImageParser& parser);
  void Load(const CImageNode& node);
  void WriteTo(CImageWriter& out) const;

  CCalendarStore store{CalendarPath::Service, 0x7FFFFFFF};

 private:
  bool present_ = false;
};

class CIndexedCalendarSection {
 public:
  static constexpr const char* kName = "indexedCalendar";
  static constexpr bool kRequired = false;
  void Load(const CImageNode& node);
  void WriteTo(CImageWriter& out) const;

  CCalendarStore store{CalendarPath::Indexed, 1000};

 private:
  bool present_ = false;
};

class CLegacyCalendarSection {
 public:
  static constexpr const char* kName = "legacyCalendar";
  static constexpr bool kRequired = false;
  void Load(const CImageNode& node);
  void WriteTo(CImageWriter& out) const;

  // The answer to capability QCL_CAPABILITY_LEGACY_CALENDAR.
  SHORT readable = 1;
  CCalendarStore store;

  CLegacyCalendarSection();

 private:
  bool present_ = false;
};

}  // namespace tsl::qclsim
