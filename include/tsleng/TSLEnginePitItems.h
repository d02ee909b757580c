// Which engine item holds the data of each phone item type (PIT), as constant data for the engine
// and its clients alike: a client that reads backup files learns from it what item a record or a
// field belongs to.
#pragma once

#include "platform/types.h"

namespace tsleng {

struct PitItemRange {
  LONG item;
  LONG first;
  LONG last;  // inclusive
};

// Container PITs map to the item of the data they hold; a contact's group id is caller-group
// data; both generations of calendar entries share the calendar items.
inline constexpr PitItemRange kPitItems[] = {
    {0, 0, 2},
    {100, 100, 100},
    {105, 101, 101}, {105, 200, 200},
    {110, 202, 202}, {110, 208, 208},
    {120, 209, 215}, {120, 218, 219},
    {130, 201, 201}, {130, 203, 207}, {130, 216, 216}, {130, 220, 224}, {130, 226, 226},
    {140, 102, 102}, {140, 217, 217}, {140, 300, 305}, {140, 307, 308},
    {145, 306, 306},
    {150, 225, 225},
    {200, 400, 401},
    {220, 430, 434}, {220, 1450, 1458},
    {230, 440, 444}, {230, 1430, 1437},
    {240, 410, 414}, {240, 1420, 1429},
    {250, 420, 425}, {250, 1440, 1448},
    {255, 1460, 1463},
    {260, 500, 500}, {260, 510, 512},
    {270, 1600, 1600}, {270, 1610, 1612},
    {300, 600, 601}, {300, 610, 611}, {300, 617, 617},
    {310, 613, 613},
    {320, 615, 616},
    {330, 612, 612},
    {340, 614, 614},
    {350, 602, 602},
    {360, 618, 618},
    {370, 619, 619},
    {380, 620, 620},
    {390, 603, 603}, {390, 690, 690},
    {400, 700, 700},
    {420, 702, 702}, {420, 720, 720},
    {430, 730, 734}, {430, 740, 746}, {430, 750, 755},
    {440, 703, 703}, {440, 761, 763},
    {470, 705, 705}, {470, 770, 770},
    {480, 790, 791},
    {490, 1500, 1504},
    {500, 1000, 1000}, {500, 1011, 1012}, {500, 1031, 1067}, {500, 1070, 1096},
    {510, 1001, 1001}, {510, 1020, 1020},
    {520, 1002, 1002}, {520, 1021, 1021},
    {530, 1004, 1004}, {530, 1023, 1023},
    {540, 1003, 1003}, {540, 1022, 1022},
    {550, 1006, 1006}, {550, 1025, 1025},
    {560, 1007, 1007}, {560, 1191, 1198}, {560, 1400, 1403},
    {600, 800, 800},
    {610, 801, 801}, {610, 810, 818}, {610, 820, 834},
    {620, 802, 802}, {620, 840, 844},
    {640, 1410, 1413},
    {670, 1300, 1300}, {670, 1309, 1312}, {670, 1333, 1333},
    {700, 900, 900},
    {710, 901, 901}, {710, 911, 912},
    {780, 1200, 1202}, {780, 1210, 1214}, {780, 1220, 1223},
};

// The engine item of a PIT, or -1 for a PIT that holds no engine item's data.
constexpr LONG ItemOfPit(LONG pit) {
  for (const PitItemRange& range : kPitItems) {
    if (pit >= range.first && pit <= range.last) return range.item;
  }
  return -1;
}

}  // namespace tsleng
