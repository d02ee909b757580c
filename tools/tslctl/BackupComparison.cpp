#include "tslctl/BackupComparison.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>

#include "platform/bstr.h"
#include "tslctl/Failure.h"

namespace fs = std::filesystem;

namespace tslctl {

namespace {

// The file's "no date": what an unset date is written as.
constexpr std::string_view kDayZero = "1899-12-30T00:00";

// The fields that hold passwords (a contact's voice mail password, a WAP bearer's): what the
// summary says of them never shows their values.
constexpr std::string_view kSecretFields[] = {"207", "828"};
constexpr std::string_view kHidden = "(a password)";

bool IsSecret(std::string_view pit) {
  return std::find(std::begin(kSecretFields), std::end(kSecretFields), pit) != std::end(kSecretFields);
}

struct Record {
  std::string kind;
  // The fields by value PIT, in their first order; a PIT may come more than once.
  std::vector<std::pair<std::string, std::vector<std::string>>> fields;
  std::string key;  // kind and fields in a fixed order: equal for records that came back whole
};

// Empty texts and unset dates are no data: a phone that drops them loses nothing.
bool IsBlank(std::string_view text) { return text.empty() || text == kDayZero; }

bool AllOf(std::string_view text, const char* allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

// A value a person wrote (a name, a number to call, a message) rather than a count, flag, date
// or byte array the phone may convert.
bool IsText(std::string_view text) {
  if (IsBlank(text) || text == "TRUE" || text == "FALSE") return false;
  if (AllOf(text, "0123456789-.") || AllOf(text, "0123456789,")) return false;
  const bool date = text.size() == 16 && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':';
  return !date;
}

std::vector<Record> ReadRecords(const fs::path& path) {
  std::error_code error;
  if (!fs::exists(path, error)) return {};
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (!in.eof() && in.fail()) throw CFailure("cannot read " + path.string());
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xFE) {
    throw CFailure(path.string() + " is no backup file (it has no UTF-16 byte-order mark)");
  }
  std::vector<Record> records;
  std::u16string line;
  const auto endLine = [&] {
    if (line.empty()) return;
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t tab = line.find(u'\t');; tab = line.find(u'\t', start)) {
      cells.push_back(Utf16ToUtf8(std::u16string_view(line).substr(start, tab - start)));
      if (tab == std::u16string::npos) break;
      start = tab + 1;
    }
    line.clear();
    Record record;
    record.kind = cells.size() > 1 ? cells[1] : cells[0];
    std::unordered_map<std::string, std::size_t> at;
    for (std::size_t i = 2; i + 1 < cells.size(); i += 2) {
      if (IsBlank(cells[i + 1])) continue;
      const auto [it, added] = at.emplace(cells[i], record.fields.size());
      if (added) record.fields.push_back({cells[i], {}});
      record.fields[it->second].second.push_back(cells[i + 1]);
    }
    auto sorted = record.fields;
    for (auto& [pit, values] : sorted) std::sort(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    record.key = record.kind;
    for (const auto& [pit, values] : sorted) {
      for (const std::string& value : values) record.key += "\t" + pit + "\x1f" + value;
    }
    records.push_back(std::move(record));
  };
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const char16_t unit =
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (unit == u'\n') {
      endLine();
    } else if (unit != u'\r') {
      line += unit;
    }
  }
  endLine();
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

// The values of a field as the summary may show them.
std::vector<std::string> Shown(std::string_view pit, const std::vector<std::string>& values) {
  return IsSecret(pit) ? std::vector<std::string>(values.size(), std::string(kHidden)) : values;
}

// How one field of a kind came back, over the records set side by side.
struct FieldChange {
  int dropped = 0;
  int changed = 0;
  int added = 0;
  std::string example;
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
  // Records of one kind that came back with other fields: side by side in their order, which
  // the phone keeps.
  for (auto& [kind, lost] : lostByKind) {
    std::vector<const Record*>& arrived = newByKind[kind];
    const std::size_t pairs = std::min(lost.size(), arrived.size());
    if (pairs == 0) continue;
    std::vector<std::pair<std::string, FieldChange>> changes;
    std::unordered_map<std::string, std::size_t> changeAt;
    const auto change = [&](const std::string& pit) -> FieldChange& {
      const auto [it, added] = changeAt.emplace(pit, changes.size());
      if (added) changes.push_back({pit, {}});
      return changes[it->second].second;
    };
    for (std::size_t i = 0; i < pairs; ++i) {
      std::unordered_map<std::string, const std::vector<std::string>*> now;
      for (const auto& [pit, values] : arrived[i]->fields) now.emplace(pit, &values);
      for (const auto& [pit, values] : lost[i]->fields) {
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
      for (const auto& [pit, values] : arrived[i]->fields) {
        if (now.count(pit) != 0) {
          FieldChange& c = change(pit);
          if (c.added++ == 0) c.example = ValuesText(Shown(pit, values));
        }
      }
    }
    std::string text;
    for (const auto& [pit, c] : changes) {
      const auto part = [&](int count, const char* what) {
        if (count == 0) return;
        text += (text.empty() ? "" : "; ") + std::string("field ") + pit + " " + what +
                (count == static_cast<int>(pairs) ? "" : " in " + std::to_string(count)) + " (" + c.example + ")";
      };
      part(c.dropped, "dropped");
      part(c.changed, "changed");
      part(c.added, "added by the phone");
    }
    lines.push_back(prefix + kind + ": " + std::to_string(pairs) + " of " + std::to_string(totals[kind]) +
                    " record(s) came back changed: " + text);
    lost.erase(lost.begin(), lost.begin() + static_cast<std::ptrdiff_t>(pairs));
    arrived.erase(arrived.begin(), arrived.begin() + static_cast<std::ptrdiff_t>(pairs));
  }

  // What is left: records that did not come back, records of kinds the second phone made of
  // them, and records the second phone holds beyond those written.
  std::map<std::string, int> lostKinds, newKinds;
  std::unordered_map<std::string, int> newTexts;
  std::vector<std::pair<std::string, bool>> lostTexts;  // and whether it is a secret
  for (const auto& [kind, records] : lostByKind) {
    if (records.empty()) continue;
    lostKinds[kind] = static_cast<int>(records.size());
    for (const Record* r : records) {
      for (const auto& [pit, values] : r->fields) {
        for (const std::string& value : values) {
          if (IsText(value)) lostTexts.emplace_back(value, IsSecret(pit));
        }
      }
    }
  }
  for (const auto& [kind, records] : newByKind) {
    if (records.empty()) continue;
    newKinds[kind] = static_cast<int>(records.size());
    for (const Record* r : records) {
      for (const auto& [pit, values] : r->fields) {
        for (const std::string& value : values) ++newTexts[value];
      }
    }
  }
  if (!lostKinds.empty() && !newKinds.empty()) {
    std::vector<std::string> missing;
    for (const auto& [text, secret] : lostTexts) {
      if (int& left = newTexts[text]; left > 0) {
        --left;
      } else {
        missing.push_back(secret ? std::string(kHidden) : text);
      }
    }
    lines.push_back(prefix + "records read as " + JoinKinds(lostKinds) + " came back as " + JoinKinds(newKinds) +
                    (missing.empty() ? "; all their texts arrived" : "; texts not found on the second phone: " +
                                                                          ValuesText(missing)));
  } else if (!lostKinds.empty()) {
    const auto shown = std::find_if(lostTexts.begin(), lostTexts.end(), [](const auto& t) { return !t.second; });
    lines.push_back(prefix + "did not come back: " + JoinKinds(lostKinds) +
                    (shown == lostTexts.end() ? "" : " (" + Quoted(shown->first) + (lostTexts.size() > 1 ? " ..." : "") + ")"));
  } else if (!newKinds.empty()) {
    lines.push_back(prefix + "the second phone holds more than was written to it: " + JoinKinds(newKinds));
  }
  return lines;
}

}  // namespace tslctl
