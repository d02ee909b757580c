/*
 * These tests pin down how a property item stores and converts its value. Each builds an item
 * bound to a row of a chosen VARTYPE, changes it through the typed setters, then reads it back
 * through GetVariant and the converting getters. The row's type decides what Init stores, while
 * the type held at the moment decides what a later setter does, so the order of calls on one item
 * matters. Strings and arrays are also checked for independence from the caller's copies.
 */
#include <gtest/gtest.h>

#include <functional>

#include "items/PropertyPhoneItem.h"
#include "platform/comerror.h"

namespace {

// Only the type differs between rows, so a difference between two items comes from vt alone.
PropertyDescriptor Row(VARTYPE vt) { return {50, "PIT_TEST_VALUE", "test_value", vt, 0, 1, RUNTIME_CLASS(CPropertyPhoneItem), 0}; }

// A value item bound to a row of type vt. Rows must outlive their items.
struct Value {
  // The member order matters: row is declared before item, so it is built before Init receives it
  // and destroyed after the item bound to it.
  explicit Value(VARTYPE vt) : row(Row(vt)) { item.Init(row); }
  PropertyDescriptor row;
  CPropertyPhoneItem item;
};

// Builds a one-dimensional byte array with lower bound 0, owned by the returned pointer. The index
// counts up with the list, so {1, 2, 3} puts 3 at index 2.
std::unique_ptr<SAFEARRAY> Bytes(std::initializer_list<BYTE> bytes) {
  auto array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  LONG index = 0;
  for (BYTE b : bytes) {
    SafeArrayPutElement(array.get(), &index, &b);
    ++index;
  }
  return array;
}

TEST(PropertyValue, InitGivesTheRowsTypeWithZeroedData) {
  // Before Init an item has no type at all, not even that of a default row.
  CPropertyPhoneItem fresh;
  EXPECT_EQ(fresh.GetVariant().vt, VT_EMPTY);

  Value text(VT_BSTR), number(VT_I4), real(VT_R8), date(VT_DATE), flag(VT_BOOL), bytes(VT_ARRAY | VT_UI1);
  EXPECT_EQ(text.item.GetVariant().vt, VT_BSTR);
  // The initial text is empty but not null. A null BSTR is a state of its own, which only a later
  // SetString(BSTR()) brings about.
  EXPECT_FALSE(text.item.GetVariant().bstrVal.IsNull());
  EXPECT_TRUE(text.item.GetString().Empty());
  EXPECT_EQ(number.item.GetVariant().vt, VT_I4);
  EXPECT_EQ(number.item.GetLong(), 0);
  EXPECT_EQ(real.item.GetDouble(), 0.0);
  EXPECT_EQ(date.item.GetVariant().vt, VT_DATE);
  EXPECT_EQ(date.item.GetDouble(), 0.0);
  EXPECT_EQ(flag.item.GetVariant().vt, VT_BOOL);
  EXPECT_EQ(flag.item.GetShort(), 0);
  EXPECT_EQ(bytes.item.GetVariant().vt, VT_ARRAY | VT_UI1);
  // An array item starts with its full array type but no array behind it, so code that sees
  // VT_ARRAY must still check the pointer.
  EXPECT_EQ(bytes.item.GetVariant().parray, nullptr);
  EXPECT_EQ(bytes.item.GetArray(), nullptr);
  EXPECT_EQ(text.item.GetStatus(), ITEM_NEW);
}

// Shows when a setter keeps the type held and when it replaces it. SetLong and SetShort keep a
// flag a flag, and SetDouble keeps a date a date; the other mismatches in the table change the
// type to the setter's own.
TEST(PropertyValue, SettersFollowTheTypeTheValueHolds) {
  struct Case {
    const char* name;
    VARTYPE rowType;
    std::function<void(CPropertyPhoneItem&)> set;
    VARTYPE type;
    // Reading through GetDouble lets one column cover all the types: a true flag reads as -1, and
    // the text "12" converts to 12.
    double number;  // read back as a double
  } cases[] = {
      {"SetLong on a flag stores true", VT_BOOL, [](auto& v) { v.SetLong(5, 2, 0, -1); }, VT_BOOL, -1},
      {"SetLong on a flag stores false", VT_BOOL, [](auto& v) { v.SetLong(0, 2, 0, -1); }, VT_BOOL, 0},
      {"SetLong on an integer", VT_I4, [](auto& v) { v.SetLong(-7, 2, 0, -1); }, VT_I4, -7},
      {"SetLong on a text becomes an integer", VT_BSTR, [](auto& v) { v.SetLong(19, 2, 0, -1); }, VT_I4, 19},
      {"SetLong on a date becomes an integer", VT_DATE, [](auto& v) { v.SetLong(3, 2, 0, -1); }, VT_I4, 3},
      {"SetShort on a flag", VT_BOOL, [](auto& v) { v.SetShort(2, 2, 0, -1); }, VT_BOOL, -1},
      {"SetShort on an integer becomes a short", VT_I4, [](auto& v) { v.SetShort(4, 2, 0, -1); }, VT_I2, 4},
      {"SetDouble on a date keeps the date", VT_DATE, [](auto& v) { v.SetDouble(37753.5, 2, 0, -1); }, VT_DATE, 37753.5},
      {"SetDouble on a real", VT_R8, [](auto& v) { v.SetDouble(100.5, 2, 0, -1); }, VT_R8, 100.5},
      {"SetDouble on an integer becomes a real", VT_I4, [](auto& v) { v.SetDouble(2.5, 2, 0, -1); }, VT_R8, 2.5},
      {"SetString on an integer becomes text", VT_I4, [](auto& v) { v.SetString(u"12", 2, 0, -1); }, VT_BSTR, 12},
      {"SetVariant takes any type", VT_BSTR, [](auto& v) { v.SetVariant(VARIANT(1.25), 2, 0, -1); }, VT_R8, 1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new item for each case, because a setter can change the type and would alter the start of
    // the next case.
    Value value(c.rowType);
    c.set(value.item);
    EXPECT_EQ(value.item.GetVariant().vt, c.type);
    EXPECT_EQ(value.item.GetDouble(), c.number);
  }
  Value flag(VT_BOOL);
  flag.item.SetLong(5, 2, 0, -1);
  // A true flag is stored as VARIANT_TRUE, which is -1, so the 5 that was passed in is not kept.
  EXPECT_EQ(flag.item.GetShort(), -1);
  Value shortValue(VT_I4);
  shortValue.item.SetShort(1, 2, 0, -1);
  // The first SetShort already turned the integer into a short, so this one starts from VT_I2 and
  // has to overwrite it in place.
  shortValue.item.SetShort(9, 2, 0, -1);
  EXPECT_EQ(shortValue.item.GetVariant().iVal, 9);
}

TEST(PropertyValue, SettersStoreTheOutcomeOfTheAccess) {
  Value value(VT_I4);
  value.item.SetLong(1, ITEM_FAILED, E_FAIL, 6147);
  EXPECT_EQ(value.item.GetStatus(), ITEM_FAILED);
  EXPECT_EQ(value.item.GetLastResult(), E_FAIL);
  EXPECT_EQ(value.item.GetAdapterError(), 6147);
  // A later success replaces all three parts of the outcome, so no error code of the failed access
  // stays behind. The change from number to text does not get in the way.
  value.item.SetString(u"x", ITEM_READ, S_OK, -1);
  EXPECT_EQ(value.item.GetStatus(), ITEM_READ);
  EXPECT_EQ(value.item.GetLastResult(), S_OK);
  EXPECT_EQ(value.item.GetAdapterError(), -1);
}

TEST(PropertyValue, StringsAndArraysAreCopies) {
  Value text(VT_BSTR);
  // Null survives the round trip and is not turned into the empty text that Init stores.
  text.item.SetString(BSTR(), 2, 0, -1);
  EXPECT_TRUE(text.item.GetVariant().bstrVal.IsNull());

  Value bytes(VT_ARRAY | VT_UI1);
  auto source = Bytes({1, 2, 3});
  bytes.item.SetArray(source.get(), VT_ARRAY | VT_UI1, 2, 0, -1);
  LONG first = 0;
  BYTE changed = 9;
  // The source changes after it was handed over. Had the item kept the pointer, the first element
  // would now read 9 instead of 1.
  SafeArrayPutElement(source.get(), &first, &changed);
  auto copy = bytes.item.GetArray();
  ASSERT_NE(copy, nullptr);
  BYTE element = 0;
  SafeArrayGetElement(copy.get(), &first, &element);
  EXPECT_EQ(element, 1);
  EXPECT_EQ(copy->Count(), 3u);
  // Neither is the array handed out the stored one.
  SafeArrayPutElement(copy.get(), &first, &changed);
  // The temporary array returned by GetArray lives until the end of this statement, long enough
  // for its element to be copied out.
  SafeArrayGetElement(bytes.item.GetArray().get(), &first, &element);
  EXPECT_EQ(element, 1);
  EXPECT_EQ(bytes.item.GetVariant().parray->Count(), 3u);

  // Setting a null array drops the array type too and leaves VT_EMPTY, unlike Init, which keeps
  // the type with a null pointer.
  bytes.item.SetArray(nullptr, VT_ARRAY | VT_UI1, 2, 0, -1);
  EXPECT_EQ(bytes.item.GetVariant().vt, VT_EMPTY);
}

// The tree keeps short texts of one-byte characters in place and others on the heap; every text
// comes back as it was set, through each setter and getter, whatever form held it before.
TEST(PropertyValue, TextsComeBackAsTheyWereSetInEveryForm) {
  const std::u16string texts[] = {
      u"",
      u"+358401234567",
      std::u16string(24, u'x'),                 // the longest text kept in place
      std::u16string(25, u'x'),                 // one longer: on the heap
      u"\u00e5\u00e4\u00f6 \u00ff caf\u00e9",   // below U+0100: one byte each
      u"\u0100",                                // the first character that is not
      u"Stra\u00dfe \u20ac \U0001F600",          // a euro sign and a surrogate pair
      std::u16string(u"a\0b", 3),               // an embedded NUL is text too
      std::u16string(3000, u'\u4e2d'),
  };
  // One item takes all the texts in turn, so each is stored over the form the previous one left,
  // such as 25 units over 24.
  Value value(VT_BSTR);
  for (const std::u16string& text : texts) {
    // The trace is cut to 30 units so that the 3000-character text does not flood a failure
    // message.
    SCOPED_TRACE(Utf16ToUtf8(text.substr(0, 30)));
    value.item.SetString(BSTR(text), 2, 0, -1);
    EXPECT_EQ(value.item.GetType(), VT_BSTR);
    EXPECT_EQ(value.item.GetString().str(), text);
    EXPECT_FALSE(value.item.GetString().IsNull());
    const VARIANT read = value.item.GetVariant();
    EXPECT_EQ(read.vt, VT_BSTR);
    EXPECT_EQ(read.bstrVal.str(), text);

    Value copied(VT_BSTR);
    // A text can also arrive inside a VARIANT: first one that GetVariant produced, then one built
    // directly from the text.
    copied.item.SetVariant(read, 2, 0, -1);
    EXPECT_EQ(copied.item.GetString().str(), text);
    copied.item.SetVariant(VARIANT(BSTR(text)), 2, 0, -1);
    EXPECT_EQ(copied.item.GetString().str(), text);
    // A number over a text and a text over a number leave nothing of the one before.
    copied.item.SetLong(42, 2, 0, -1);
    EXPECT_EQ(copied.item.GetType(), VT_I4);
    EXPECT_EQ(copied.item.GetLong(), 42);
  }
  // Null now replaces the longest text, and both getters must report it as null rather than empty.
  value.item.SetString(BSTR(), 2, 0, -1);
  EXPECT_TRUE(value.item.GetString().IsNull());
  EXPECT_TRUE(value.item.GetVariant().bstrVal.IsNull());
}

TEST(PropertyValue, GettersConvertOrThrow) {
  Value number(VT_I4);
  // Asking a number for an array gives null, whereas a text that is no number makes GetLong throw.
  EXPECT_EQ(number.item.GetArray(), nullptr);
  number.item.SetLong(7, 2, 0, -1);
  EXPECT_EQ(number.item.GetString().str(), u"7");

  Value text(VT_BSTR);
  text.item.SetString(u"12", 2, 0, -1);
  EXPECT_EQ(text.item.GetLong(), 12);
  text.item.SetString(u"twelve", 2, 0, -1);
  try {
    text.item.GetLong();
    FAIL() << "no exception";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
  }

  Value date(VT_DATE);
  // The exact comparison below shows that the fraction of the day is kept without rounding.
  date.item.SetDouble(37753.6, 2, 0, -1);
  EXPECT_EQ(date.item.GetDouble(), 37753.6);
  EXPECT_EQ(date.item.GetVariant().vt, VT_DATE);
}

}  // namespace
