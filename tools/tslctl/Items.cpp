#include "tslctl/Items.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <unordered_map>

#include "tsleng/TSLEngineTypeLib.h"

namespace tslctl {

namespace {

struct Edge {
  LONG id;
  LONG parent;
};

// The engine's catalogue in pre-order. Caller group icons (145) hang under the phonebook, and
// reminders and key tones come after their neighbours, as the engine builds them.
constexpr Edge kTree[] = {
    {0, -1},
    {100, 0},   {105, 100}, {110, 105}, {120, 105}, {130, 105}, {140, 100}, {145, 100}, {150, 100},
    {200, 0},   {220, 200}, {230, 200}, {240, 200}, {250, 200}, {260, 200}, {255, 200}, {270, 200},
    {300, 0},   {310, 300}, {320, 300}, {330, 300}, {340, 300}, {350, 300}, {370, 300}, {360, 300},
    {380, 300}, {390, 300},
    {400, 0},   {420, 400}, {430, 400}, {440, 400}, {470, 400}, {480, 400}, {490, 400},
    {500, 0},   {510, 500}, {520, 500}, {530, 500}, {540, 500}, {550, 500}, {560, 500},
    {600, 0},   {610, 600}, {620, 600}, {640, 600}, {670, 600},
    {700, 0},   {710, 700}, {780, 700},
};

constexpr BackupFile kBackupFiles[] = {
    {100, "phonebook.csv"}, {200, "calendar.csv"}, {300, "profiles.csv"}, {400, "ease-of-use.csv"},
    {500, "messages.csv"},  {600, "advanced.csv"}, {700, "fun.csv"},
};

// "TSL_ENG_ITEM_CONTACTS_SIM" -> "contacts-sim"
std::string ShortName(std::string_view enumName) {
  constexpr std::string_view prefix = "TSL_ENG_ITEM_";
  if (enumName.starts_with(prefix)) enumName.remove_prefix(prefix.size());
  std::string name;
  for (const char c : enumName) name += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

struct Tables {
  std::vector<CatalogueItem> items;
  std::unordered_map<LONG, std::size_t> byId;
};

const Tables& GetTables() {
  static const Tables tables = [] {
    Tables t;
    for (const Edge& edge : kTree) {
      std::string name;
      for (const auto& member : tsleng::typelib::kItemMembers) {
        if (member.value == edge.id) name = ShortName(member.name);
      }
      const int depth = edge.parent < 0 ? 0 : t.items[t.byId.at(edge.parent)].depth + 1;
      t.byId.emplace(edge.id, t.items.size());
      t.items.push_back({edge.id, edge.parent, depth, std::move(name)});
    }
    return t;
  }();
  return tables;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

std::span<const CatalogueItem> Catalogue() { return GetTables().items; }

const CatalogueItem* FindItem(LONG id) {
  const Tables& t = GetTables();
  const auto it = t.byId.find(id);
  return it == t.byId.end() ? nullptr : &t.items[it->second];
}

std::string ItemName(LONG id) {
  const CatalogueItem* item = FindItem(id);
  return item != nullptr ? item->name : std::to_string(id);
}

std::string ItemLabel(LONG id) {
  if (id == -1) return "the whole task";
  return ItemName(id) + " (" + std::to_string(id) + ")";
}

std::optional<LONG> ParseItem(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  LONG number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error == std::errc() && end == text.data() + text.size()) return number;
  std::string lower;
  for (const char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const CatalogueItem& item : Catalogue()) {
    if (item.name == lower) return item.id;
  }
  return std::nullopt;
}

bool ParseItemList(std::string_view list, std::vector<LONG>& items, std::string& error) {
  items.clear();
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view part = Trim(list.substr(0, comma));
    const std::optional<LONG> item = ParseItem(part);
    if (!item || FindItem(*item) == nullptr) {
      error = part.empty() ? "empty item in the list \"" + std::string(list) + "\""
                           : "\"" + std::string(part) + "\" is no engine item (see \"tslctl support\")";
      return false;
    }
    if (std::find(items.begin(), items.end(), *item) == items.end()) items.push_back(*item);
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

bool IsInSubtree(LONG item, LONG root) {
  for (const CatalogueItem* node = FindItem(item); node != nullptr; node = FindItem(node->parent)) {
    if (node->id == root) return true;
  }
  return false;
}

std::span<const BackupFile> BackupFiles() { return kBackupFiles; }

}  // namespace tslctl
