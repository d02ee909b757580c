#include "tslctl/BackupComparison.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/bstr.h"
#include "tslctl/Failure.h"
#include "tslformat/BackupFormat.h"
#include "tslformat/PitNames.h"
#include "tslformat/Pits.h"

namespace fs = std::filesystem;

namespace tslctl {

namespace {

// The fields that hold passwords: what the summary says of them never shows their values.
constexpr int kSecretFields[] = {PIT_CONTACT_VM_PASSWORD, PIT_WB_PASSWORD};
constexpr std::string_view kHidden = "(a password)";

bool IsSecret(int pit) { return std::find(std::begin(kSecretFields), std::end(kSecretFields), pit) != std::end(kSecretFields); }

// A record as compared: its fields in their first order, a PIT that comes more than once with
// each of its values.
struct Record {
  std::string kind;
  std::vector<std::pair<int, std::vector<std::string>>> fields;
  std::string key;  // kind and fields in a fixed order: equal for records that came back whole
};

// Empty texts and unset dates are no data: a phone that drops them loses nothing.
bool IsBlank(std::u16string_view text) { return text.empty() || text == tslformat::FormatDate({}); }

// A value a person wrote (a name, a number to call, a message) rather than a count, flag, date
// or byte array the phone may convert.
bool IsText(const std::string& text) {
  const std::u16string wide = Utf8ToUtf16(text);
  if (IsBlank(wide) || tslformat::IsPlainNumber(wide) || tslformat::ParseDate(wide)) return false;
  if (text == "TRUE" || text == "FALSE") return false;
  return text.find_first_not_of("0123456789,.") != std::string::npos;
}

std::vector<Record> ReadRecords(const fs::path& path) {
  std::error_code error;
  if (!fs::exists(path, error)) return {};
  std::vector<tslformat::Record> read;
  try {
    read = tslformat::ReadBackupFile(path);
  } catch (const tslformat::CFormatError& e) {
    throw CFailure(e.what());
  }
  std::vector<Record> records;
  records.reserve(read.size());
  for (const tslformat::Record& line : read) {
    Record record;
    record.kind = line.name.empty() ? std::to_string(line.pit) : line.name;
    std::unordered_map<int, std::size_t> at;
    for (const tslformat::Value& value : line.values) {
      if (IsBlank(value.text)) continue;
      const auto [it, added] = at.emplace(value.pit, record.fields.size());
      if (added) record.fields.push_back({value.pit, {}});
      record.fields[it->second].second.push_back(Utf16ToUtf8(value.text));
    }
    auto sorted = record.fields;
    for (auto& [pit, values] : sorted) std::sort(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    record.key = record.kind;
    for (const auto& [pit, values] : sorted) {
      for (const std::string& value : values) record.key += "\t" + std::to_string(pit) + "\x1f" + value;
    }
    records.push_back(std::move(record));
  }
  return records;
}

std::string Quoted(const std::string& text) {
  constexpr std::size_t kShown = 40;
  return "\"" + (text.size() > kShown ? text.substr(0, kShown) + "..." : text) + "\"";
}

std::string ValuesText(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) text += (text.empty() ? "" : " ") + (value == kHidden ? value : Quoted(value));
  return text;
}

// A field by its PIT's name and number ("PIT_CONTACT_NOTE (204)"), or by its number alone.
std::string FieldName(int pit) {
  const char* name = tslformat::PitName(pit);
  return name != nullptr ? std::string(name) + " (" + std::to_string(pit) + ")" : "field " + std::to_string(pit);
}

// The values of a field as the summary may show them.
std::vector<std::string> Shown(int pit, const std::vector<std::string>& values) {
  return IsSecret(pit) ? std::vector<std::string>(values.size(), std::string(kHidden)) : values;
}

// How one field of a kind came back, over the records set side by side.
struct FieldChange {
  int dropped = 0;
  int changed = 0;
  int added = 0;
  std::string example;
};

// A record's leading field when it has one value: what tells records apart where a kind has a
// location or number first.
std::optional<std::pair<int, std::string>> LeadingField(const Record& r) {
  if (r.fields.empty() || r.fields.front().second.size() != 1) return std::nullopt;
  return std::pair{r.fields.front().first, r.fields.front().second.front()};
}

// Whether two records share a field beside their leading one.
bool ShareMore(const Record& a, const Record& b) {
  std::unordered_map<int, const std::vector<std::string>*> fields;
  for (std::size_t i = 1; i < b.fields.size(); ++i) fields.emplace(b.fields[i].first, &b.fields[i].second);
  for (std::size_t i = 1; i < a.fields.size(); ++i) {
    if (const auto it = fields.find(a.fields[i].first); it != fields.end() && *it->second == a.fields[i].second) return true;
  }
  return false;
}

// Records of one kind that did not come back whole, set side by side with those that came back
// otherwise: first by a leading field that tells each record apart on both sides (a location, a
// number) where the two share more than it, then the rest in their order when as many of them
// came back as were read; else which went and which came cannot be told apart. The records set
// side by side leave both lists.
std::vector<std::pair<const Record*, const Record*>> SideBySide(std::vector<const Record*>& lost,
                                                                std::vector<const Record*>& arrived) {
  std::vector<std::pair<const Record*, const Record*>> pairs;
  if (lost.empty() || arrived.empty()) return pairs;
  const auto keyed = [](const std::vector<const Record*>& records, int& pit) {
    std::unordered_map<std::string, const Record*> byValue;
    for (const Record* r : records) {
      const auto leading = LeadingField(*r);
      if (!leading || (pit != 0 && leading->first != pit) || !byValue.emplace(leading->second, r).second) return false;
      pit = leading->first;
    }
    return true;
  };
  int pit = 0;
  if (keyed(lost, pit) && keyed(arrived, pit)) {
    std::unordered_map<std::string, const Record*> byValue;
    for (const Record* r : arrived) byValue.emplace(LeadingField(*r)->second, r);
    std::unordered_set<const Record*> paired;
    for (const Record* r : lost) {
      const auto it = byValue.find(LeadingField(*r)->second);
      if (it != byValue.end() && ShareMore(*r, *it->second)) {
        pairs.emplace_back(r, it->second);
        paired.insert(r);
        paired.insert(it->second);
      }
    }
    std::erase_if(lost, [&](const Record* r) { return paired.count(r) != 0; });
    std::erase_if(arrived, [&](const Record* r) { return paired.count(r) != 0; });
  }
  if (lost.size() == arrived.size()) {
    for (std::size_t i = 0; i < lost.size(); ++i) pairs.emplace_back(lost[i], arrived[i]);
    lost.clear();
    arrived.clear();
  }
  return pairs;
}

// Records left over, by kind, with their texts (and whether each is a password).
struct Left {
  std::map<std::string, int> kinds;
  std::vector<std::pair<std::string, bool>> texts;

  void Add(const std::string& kind, const std::vector<const Record*>& records) {
    kinds[kind] += static_cast<int>(records.size());
    for (const Record* r : records) {
      for (const auto& [pit, values] : r->fields) {
        for (const std::string& value : values) {
          if (IsText(value)) texts.emplace_back(value, IsSecret(pit));
        }
      }
    }
  }
  void Merge(const Left& other) {
    for (const auto& [kind, count] : other.kinds) kinds[kind] += count;
    texts.insert(texts.end(), other.texts.begin(), other.texts.end());
  }
};

std::string JoinKinds(const std::map<std::string, int>& kinds) {
  std::string text;
  for (const auto& [kind, count] : kinds) text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
  return text;
}

}  // namespace

std::vector<std::string> CompareBackupFile(const fs::path& read, const fs::path& written, const std::string& fileName) {
  const std::vector<Record> before = ReadRecords(read / fileName);
  const std::vector<Record> after = ReadRecords(written / fileName);

  // Records that came back whole, each matched once.
  std::unordered_map<std::string, int> beforeKeys, afterKeys;
  for (const Record& r : before) ++beforeKeys[r.key];
  for (const Record& r : after) ++afterKeys[r.key];
  const auto unmatched = [](const std::vector<Record>& records, std::unordered_map<std::string, int>& others) {
    std::map<std::string, std::vector<const Record*>> byKind;
    for (const Record& r : records) {
      if (int& left = others[r.key]; left > 0) {
        --left;
      } else {
        byKind[r.kind].push_back(&r);
      }
    }
    return byKind;
  };
  std::map<std::string, std::vector<const Record*>> lostByKind = unmatched(before, afterKeys);
  std::map<std::string, std::vector<const Record*>> newByKind = unmatched(after, beforeKeys);
  std::map<std::string, int> totals;
  for (const Record& r : before) ++totals[r.kind];

  std::vector<std::string> lines;
  const std::string prefix = fileName + ": ";
  // Records of one kind that came back with other fields, side by side.
  for (auto& [kind, lost] : lostByKind) {
    std::vector<const Record*>& arrived = newByKind[kind];
    const std::vector<std::pair<const Record*, const Record*>> sideBySide = SideBySide(lost, arrived);
    const std::size_t pairs = sideBySide.size();
    if (pairs == 0) continue;
    std::vector<std::pair<int, FieldChange>> changes;
    std::unordered_map<int, std::size_t> changeAt;
    const auto change = [&](int pit) -> FieldChange& {
      const auto [it, added] = changeAt.emplace(pit, changes.size());
      if (added) changes.push_back({pit, {}});
      return changes[it->second].second;
    };
    for (std::size_t i = 0; i < pairs; ++i) {
      std::unordered_map<int, const std::vector<std::string>*> now;
      const auto& [was, is] = sideBySide[i];
      for (const auto& [pit, values] : is->fields) now.emplace(pit, &values);
      for (const auto& [pit, values] : was->fields) {
        const auto it = now.find(pit);
        if (it == now.end()) {
          FieldChange& c = change(pit);
          if (c.dropped++ == 0) c.example = ValuesText(Shown(pit, values));
          continue;
        }
        std::vector<std::string> was = values, is = *it->second;
        std::sort(was.begin(), was.end());
        std::sort(is.begin(), is.end());
        if (was != is) {
          FieldChange& c = change(pit);
          if (c.changed++ == 0) c.example = ValuesText(Shown(pit, values)) + " -> " + ValuesText(Shown(pit, *it->second));
        }
        now.erase(it);
      }
      for (const auto& [pit, values] : is->fields) {
        if (now.count(pit) != 0) {
          FieldChange& c = change(pit);
          if (c.added++ == 0) c.example = ValuesText(Shown(pit, values));
        }
      }
    }
    std::string text;
    for (const auto& entry : changes) {
      const int pit = entry.first;
      const FieldChange& c = entry.second;
      const auto part = [&](int count, const char* what) {
        if (count == 0) return;
        text += std::string(text.empty() ? "" : "; ") + FieldName(pit) + " " + what +
                (count == static_cast<int>(pairs) ? "" : " in " + std::to_string(count)) + " (" + c.example + ")";
      };
      part(c.dropped, "dropped");
      part(c.changed, "changed");
      part(c.added, "added by the phone");
    }
    lines.push_back(prefix + kind + ": " + std::to_string(pairs) + " of " + std::to_string(totals[kind]) +
                    " record(s) came back changed: " + text);
  }

  // What is left. Records of kinds the second phone holds none of, where it holds records of
  // kinds the first phone had none of, are the second phone's form of them (another
  // generation's kinds): their texts are looked for there. The rest did not come back, or are
  // the second phone's own beyond those written.
  std::map<std::string, int> afterTotals;
  for (const Record& r : after) ++afterTotals[r.kind];
  Left gone, appeared, lost, extra;
  for (const auto& [kind, records] : lostByKind) {
    if (!records.empty()) (afterTotals[kind] == 0 ? gone : lost).Add(kind, records);
  }
  for (const auto& [kind, records] : newByKind) {
    if (!records.empty()) (totals[kind] == 0 ? appeared : extra).Add(kind, records);
  }
  if (!gone.kinds.empty() && !appeared.kinds.empty()) {
    std::unordered_map<std::string, int> arrived;
    for (const auto& [text, secret] : appeared.texts) ++arrived[text];
    std::vector<std::string> missing;
    for (const auto& [text, secret] : gone.texts) {
      if (int& left = arrived[text]; left > 0) {
        --left;
      } else {
        missing.push_back(secret ? std::string(kHidden) : text);
      }
    }
    lines.push_back(prefix + "records read as " + JoinKinds(gone.kinds) + " came back as " + JoinKinds(appeared.kinds) +
                    (missing.empty() ? "; all their texts arrived" : "; texts not found on the second phone: " +
                                                                          ValuesText(missing)));
  } else {
    lost.Merge(gone);
    extra.Merge(appeared);
  }
  if (!lost.kinds.empty()) {
    const auto shown = std::find_if(lost.texts.begin(), lost.texts.end(), [](const auto& t) { return !t.second; });
    lines.push_back(prefix + "did not come back: " + JoinKinds(lost.kinds) +
                    (shown == lost.texts.end() ? "" : " (" + Quoted(shown->first) + (lost.texts.size() > 1 ? " ..." : "") + ")"));
  }
  if (!extra.kinds.empty()) {
    lines.push_back(prefix + "the second phone holds more than was written to it: " + JoinKinds(extra.kinds));
  }
  return lines;
}

}  // namespace tslctl
