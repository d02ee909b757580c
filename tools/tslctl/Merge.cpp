#include "tslctl/Merge.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "tslctl/Items.h"
#include "tsleng/TSLEnginePitItems.h"
#include "tslformat/Pits.h"

namespace tslctl {

namespace {

using tslformat::Record;

// Records that belong to the record before them.
bool IsFollower(int pit) { return pit == PIT_WAP_BEARER || pit == PIT_VOICE_MEMO_SAMPLE; }

// Fields that are numbers to dial: the phone may store them without spaces or dashes.
bool IsNumberField(int pit) {
  return (pit >= 208 && pit <= 215) || pit == 218 || pit == 219 || pit == 720 || pit == 1040 || pit == 1080 ||
         pit == 1081 || pit == 1442;
}

// Fields a phone sets by itself and that tell nothing of the entry (a bookmark's location).
bool IsPlaceField(int pit) { return pit == 841; }

// Numbered slots: the backup's slot replaces the phone's slot of the same number.
int SlotField(int recordPit) {
  switch (recordPit) {
    case PIT_CALLERGROUP: return PIT_CALLERGROUP_ID;
    case 1006: return 1011;  // a message folder of the person's own, by its folder number
    default: return 0;
  }
}

std::u16string Normalised(int pit, const std::u16string& text) {
  if (!IsNumberField(pit)) return text;
  std::u16string number;
  for (const char16_t c : text) {
    if (c != u' ' && c != u'-' && c != u'(' && c != u')' && c != u'.' && c != u'/') number += c;
  }
  return number;
}

// A value the phone holds for one of the backup: the same, or (for texts) cut to the phone's length.
bool Matches(int pit, const std::u16string& backup, const std::u16string& phone) {
  const std::u16string b = Normalised(pit, backup), p = Normalised(pit, phone);
  if (b == p) return true;
  return !IsNumberField(pit) && !p.empty() && p.size() < b.size() && b.compare(0, p.size(), p) == 0;
}

// Whether the phone's record has every field of the backup's.
bool Holds(const Record& phone, const Record& backup) {
  if (phone.pit != backup.pit) return false;
  std::vector<bool> used(phone.values.size(), false);
  for (const tslformat::Value& value : backup.values) {
    if (IsPlaceField(value.pit)) continue;
    bool found = false;
    for (std::size_t i = 0; i < phone.values.size() && !found; ++i) {
      if (!used[i] && phone.values[i].pit == value.pit && Matches(value.pit, value.text, phone.values[i].text)) {
        used[i] = found = true;
      }
    }
    if (!found) return false;
  }
  return true;
}

struct Entry {
  std::size_t first;  // index of its first record
  std::size_t count;  // records
};

std::vector<Entry> Entries(const std::vector<Record>& records) {
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (IsFollower(records[i].pit) && !entries.empty()) {
      ++entries.back().count;
    } else {
      entries.push_back({i, 1});
    }
  }
  return entries;
}

LONG ItemOf(const Record& record) { return tsleng::ItemOfPit(record.pit); }

// Whether a record's data is among the chosen leaves: its own item, or one above or below it.
bool Chosen(LONG item, const std::vector<LONG>& leaves) {
  if (item <= 0) return false;
  return std::any_of(leaves.begin(), leaves.end(),
                     [&](LONG leaf) { return IsInSubtree(leaf, item) || IsInSubtree(item, leaf); });
}

// The key an entry is looked up by: its numbers, else the start of its first value (which a
// phone may cut, but never to less than this).
std::vector<std::u16string> Keys(const Record& record, bool all) {
  std::vector<std::u16string> keys;
  for (const tslformat::Value& value : record.values) {
    if (IsNumberField(value.pit) && !value.text.empty()) {
      keys.push_back(Normalised(value.pit, value.text));
      if (!all) return keys;
    }
  }
  if (keys.empty()) {
    std::u16string key;
    for (const tslformat::Value& value : record.values) {
      if (!IsPlaceField(value.pit)) {
        key = value.text.substr(0, 3);
        break;
      }
    }
    keys.push_back(key);
  }
  return keys;
}

std::u16string KeyText(int pit, const std::u16string& key) {
  return std::u16string(1, static_cast<char16_t>(pit)) + u'\t' + key;
}

}  // namespace

bool IsCollection(LONG item) {
  switch (item) {
    case TSL_ENG_ITEM_CONTACTS:
    case TSL_ENG_ITEM_CONTACTS_SIM:
    case TSL_ENG_ITEM_CALENDAR_MEMO:
    case TSL_ENG_ITEM_CALENDAR_ANNIVERSARY:
    case TSL_ENG_ITEM_CALENDAR_MEETING:
    case TSL_ENG_ITEM_CALENDAR_CALLTO:
    case TSL_ENG_ITEM_CALENDAR_REMINDER:
    case TSL_ENG_ITEM_CALENDAR_TODO:
    case TSL_ENG_ITEM_CALENDAR_NOTE:
    case TSL_ENG_ITEM_MESSAGES_INBOX:
    case TSL_ENG_ITEM_MESSAGES_OUTBOX:
    case TSL_ENG_ITEM_MESSAGES_TEMPLATE:
    case TSL_ENG_ITEM_MESSAGES_ARCHIVE:
    case TSL_ENG_ITEM_MESSAGES_MY_FOLDERS:
    case TSL_ENG_ITEM_VOICE_MEMOS:
    case TSL_ENG_ITEM_WAP_BOOKMARKS:
      return true;
    default:
      return false;
  }
}

MergedRecords MergeRecords(const std::vector<Record>& phone, const std::vector<Record>& backup,
                           const std::vector<LONG>& leaves, bool add) {
  MergedRecords out;
  const std::vector<Entry> phoneEntries = Entries(phone);
  const std::vector<Entry> backupEntries = Entries(backup);

  // Kinds the backup replaces whole: chosen settings it holds records of.
  std::vector<int> replacedKinds;
  for (const Entry& e : backupEntries) {
    const Record& head = backup[e.first];
    const LONG item = ItemOf(head);
    if (Chosen(item, leaves) && !IsCollection(item) && SlotField(head.pit) == 0 &&
        std::find(replacedKinds.begin(), replacedKinds.end(), head.pit) == replacedKinds.end()) {
      replacedKinds.push_back(head.pit);
    }
  }
  // Numbered slots the backup fills.
  std::vector<std::u16string> slots;
  for (const Entry& e : backupEntries) {
    const Record& head = backup[e.first];
    if (const int field = SlotField(head.pit); field != 0 && Chosen(ItemOf(head), leaves)) {
      slots.push_back(KeyText(head.pit, head.Text(field)));
    }
  }

  const auto emit = [&](const std::vector<Record>& from, const Entry& e, bool fromBackup) {
    for (std::size_t i = e.first; i < e.first + e.count; ++i) {
      out.records.push_back(from[i]);
      out.fromBackup.push_back(fromBackup);
    }
  };
  std::unordered_multimap<std::u16string, std::size_t> index;  // key -> phone entry
  std::unordered_map<std::u16string, const Record*> phoneSlots;  // slot -> the phone's record there
  for (std::size_t n = 0; n < phoneEntries.size(); ++n) {
    const Entry& e = phoneEntries[n];
    const Record& head = phone[e.first];
    const LONG item = ItemOf(head);
    if (const int field = SlotField(head.pit); field != 0 && Chosen(item, leaves)) {
      const std::u16string slot = KeyText(head.pit, head.Text(field));
      if (std::find(slots.begin(), slots.end(), slot) != slots.end()) {
        phoneSlots.emplace(slot, &head);
        ++out.replaced[item];
        continue;
      }
    } else if ((!add && Chosen(item, leaves)) ||
               std::find(replacedKinds.begin(), replacedKinds.end(), head.pit) != replacedKinds.end()) {
      ++out.replaced[item];
      continue;
    }
    emit(phone, e, false);
    if (IsCollection(item)) {
      for (const std::u16string& key : Keys(head, true)) index.emplace(KeyText(head.pit, key), n);
    }
  }

  for (const Entry& e : backupEntries) {
    const Record& head = backup[e.first];
    const LONG item = ItemOf(head);
    if (!Chosen(item, leaves)) continue;
    if (const int field = SlotField(head.pit); field != 0) {
      emit(backup, e, true);
      // The fields of items not chosen (a caller group's icon) stay as the phone's slot has them.
      if (const auto it = phoneSlots.find(KeyText(head.pit, head.Text(field))); it != phoneSlots.end()) {
        Record& merged = out.records[out.records.size() - e.count];
        for (const tslformat::Value& value : it->second->values) {
          if (!Chosen(tsleng::ItemOfPit(value.pit), leaves) && merged.Find(value.pit) == nullptr) {
            merged.values.push_back(value);
          }
        }
      }
      continue;
    }
    if (!add || !IsCollection(item)) {
      emit(backup, e, true);
      continue;
    }
    bool onPhone = false;
    const auto [begin, end] = index.equal_range(KeyText(head.pit, Keys(head, false).front()));
    for (auto it = begin; it != end && !onPhone; ++it) {
      const Entry& p = phoneEntries[it->second];
      if (p.count != e.count) continue;
      onPhone = true;
      for (std::size_t i = 0; i < e.count && onPhone; ++i) onPhone = Holds(phone[p.first + i], backup[e.first + i]);
    }
    if (onPhone) {
      ++out.already[item];
    } else {
      emit(backup, e, true);
      ++out.added[item];
    }
  }
  return out;
}

}  // namespace tslctl
