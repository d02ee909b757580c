// Helpers of the backup file tests: hand-written files, saving and loading a part of the tree the
// way the engine does, and a tree filled with a value of every row.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "items/CsvFile.h"
#include "items/Phone.h"
#include "items/PropertyPhoneItem.h"
#include "items/TextFile.h"
#include "items/Pits.h"

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string Le(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  return bytes;
}

// The bytes of a backup file of these lines.
inline std::string BackupBytes(std::initializer_list<std::u16string_view> lines) {
  std::string bytes = "\xFF\xFE";
  for (auto line : lines) bytes += Le(line) + Le(u"\r\n");
  return bytes;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline CObjectPhoneItem& Object(CObjectPhoneItem& from, std::initializer_list<int> path) {
  CObjectPhoneItem* item = &from;
  for (int pit : path) item = static_cast<CObjectPhoneItem*>(item->FindChild(pit));
  return *item;
}

inline const CObjectPhoneItem& Child(const CObjectPhoneItem& parent, std::size_t index) {
  return static_cast<const CObjectPhoneItem&>(*parent.GetChild(index));
}

inline CPropertyPhoneItem* Value(const CObjectPhoneItem& item, int pit) {
  return static_cast<CPropertyPhoneItem*>(item.FindChild(pit));
}

inline std::vector<int> ChildPits(const CObjectPhoneItem& item) {
  std::vector<int> pits;
  for (std::size_t i = 0; i < item.GetChildCount(); ++i) pits.push_back(item.GetChild(i)->GetPit());
  return pits;
}

// Saves the part of the tree under rootPit to path directly, as a save without a temporary file.
inline void SaveTo(CPhone& phone, int rootPit, const std::string& path) {
  CTextFile file(path.c_str(), CTextFile::modeCreate | CTextFile::modeWrite);
  CCsvFile csv(file, rootPit, nullptr);
  phone.SaveToCsv(csv);
  file.Close();
}

inline int LoadFrom(CPhone& phone, int rootPit, const std::string& path) {
  CTextFile file(path.c_str(), CTextFile::modeRead);
  CCsvFile csv(file, rootPit, nullptr);
  phone.LoadFromCsv(csv);
  return csv.GetObjectLinesRead();
}

inline std::unique_ptr<SAFEARRAY> Bytes(std::initializer_list<BYTE> bytes) {
  auto array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  LONG index = 0;
  for (BYTE b : bytes) SafeArrayPutElement(array.get(), &index, &b), ++index;
  return array;
}

// A value of the row's type that differs from row to row and from one record to the next, and
// that survives the file: whole minutes, six decimals, text with the characters that are escaped.
inline VARIANT SampleValue(DWORD vt, int pit, int n) {
  switch (vt) {
    case VT_I4: return VARIANT(LONG{-pit - n});
    case VT_R8: return VARIANT(pit + n + 0.25);
    case VT_DATE: return VARIANT::FromDate(37753.5 + pit + n);
    case VT_BOOL: return VARIANT((pit + n) % 2 == 0);
    case VT_BSTR: return VARIANT(BSTR(u"v" + Utf8ToUtf16(std::to_string(pit * 10 + n)) + u"\tline\nend"));
    case VT_ARRAY | VT_UI1: return VARIANT(Bytes({BYTE(pit % 256), BYTE(n), 0, 255}));
    default: ADD_FAILURE() << "no sample value for type " << vt; return {};
  }
}

// Fills a subtree: every value row gets a value (two on list rows), every record row two records
// (one on optional rows), recursively. The older memo layout and the sound file name are left out:
// they never stay in memory before a save.
inline void Fill(CObjectPhoneItem& item, int n = 0) {
  for (const PropertyDescriptor* row = item.GetPropertyMap()->rows; row->pit != -1; ++row) {
    if (row->pit == PIT_VOICE_MEMO_TITLE || row->pit == PIT_VOICE_MEMO_VOICE_SAMPLE || row->pit == PIT_VOICE_MEMO_FILENAME)
      continue;
    const int count = row->IsFixed() ? 1 : row->maxCount == 1 || row->pit == PIT_FLASHLIGHT ? 1 : 2;
    for (int k = 0; k < count; ++k) {
      CPhoneItem* child = row->IsFixed() ? item.FindChild(row->pit) : item.AddChild(row->pit);
      ASSERT_NE(child, nullptr) << row->pitName;
      if (row->vt == VT_ITEM)
        Fill(static_cast<CObjectPhoneItem&>(*child), n + k);
      else
        static_cast<CPropertyPhoneItem&>(*child).SetVariant(SampleValue(row->vt, row->pit, n + k), ITEM_READ, S_OK, -1);
    }
  }
}

// Children in PIT order, and in their own order within one PIT: a load groups records by kind.
inline std::vector<const CPhoneItem*> ByPit(const CObjectPhoneItem& item) {
  std::vector<const CPhoneItem*> children;
  for (std::size_t i = 0; i < item.GetChildCount(); ++i) children.push_back(item.GetChild(i));
  std::stable_sort(children.begin(), children.end(),
                   [](const CPhoneItem* a, const CPhoneItem* b) { return a->GetPit() < b->GetPit(); });
  return children;
}

inline void ExpectEqualTrees(const CObjectPhoneItem& expected, const CObjectPhoneItem& actual, const std::string& where = "") {
  const std::string here = where + "/" + std::to_string(expected.GetPit());
  const auto want = ByPit(expected), got = ByPit(actual);
  ASSERT_EQ(want.size(), got.size()) << here;
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(want[i]->GetPit(), got[i]->GetPit()) << here;
    if (auto* object = dynamic_cast<const CObjectPhoneItem*>(want[i])) {
      ExpectEqualTrees(*object, static_cast<const CObjectPhoneItem&>(*got[i]), here);
    } else {
      const VARIANT& a = static_cast<const CPropertyPhoneItem&>(*want[i]).GetVariant();
      const VARIANT& b = static_cast<const CPropertyPhoneItem&>(*got[i]).GetVariant();
      EXPECT_EQ(a.vt, b.vt) << here << "/" << want[i]->GetPit();
      EXPECT_EQ(CCsvFile::FormatValue(a), CCsvFile::FormatValue(b)) << here << "/" << want[i]->GetPit();
    }
  }
}
