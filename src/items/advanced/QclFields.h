// The values of a QCL settings object as a table: which child (PIT) each getter fills and each
// setter takes, and the width the object keeps it in. The WAP groups and bearers and the GPRS
// groups move their values through such tables.
#pragma once

#include "items/ObjectPhoneItem.h"
#include "items/PropertyPhoneItem.h"
#include "platform/bstr.h"
#include "platform/types.h"

template <class I>
struct QclField {
  int pit;
  HRESULT (I::*getText)(BSTR*) = nullptr;
  HRESULT (I::*setText)(const BSTR&) = nullptr;
  HRESULT (I::*getLong)(LONG*) = nullptr;
  HRESULT (I::*setLong)(LONG) = nullptr;
  HRESULT (I::*getByte)(BYTE*) = nullptr;
  HRESULT (I::*setByte)(BYTE) = nullptr;
};

template <class I>
constexpr QclField<I> TextField(int pit, HRESULT (I::*get)(BSTR*), HRESULT (I::*set)(const BSTR&)) {
  return {pit, get, set};
}
template <class I>
constexpr QclField<I> LongField(int pit, HRESULT (I::*get)(LONG*), HRESULT (I::*set)(LONG)) {
  return {pit, nullptr, nullptr, get, set};
}
template <class I>
constexpr QclField<I> ByteField(int pit, HRESULT (I::*get)(BYTE*), HRESULT (I::*set)(BYTE)) {
  return {pit, nullptr, nullptr, nullptr, nullptr, get, set};
}

// Gets one value; on success it becomes a new child of the record. The call's result.
template <class I>
HRESULT ReadQclField(CObjectPhoneItem& record, I& object, const QclField<I>& field) {
  HRESULT hr;
  auto add = [&] { return record.AddChildAs<CPropertyPhoneItem>(field.pit); };
  if (field.getText) {
    BSTR text;
    if (SUCCEEDED(hr = (object.*field.getText)(&text)))
      if (CPropertyPhoneItem* value = add()) SetRead(*value, text);
  } else if (field.getLong) {
    LONG number = 0;
    if (SUCCEEDED(hr = (object.*field.getLong)(&number)))
      if (CPropertyPhoneItem* value = add()) SetRead(*value, number);
  } else {
    BYTE number = 0;
    if (SUCCEEDED(hr = (object.*field.getByte)(&number)))
      if (CPropertyPhoneItem* value = add()) SetRead(*value, static_cast<LONG>(number));
  }
  return hr;
}

// Puts one value from a child; without one, the empty text or 0. A number for an 8-bit value
// keeps its low 8 bits. A value that cannot be converted throws _com_error.
template <class I>
HRESULT WriteQclField(I& object, const QclField<I>& field, const CPropertyPhoneItem* value) {
  if (field.setText) return (object.*field.setText)(value ? value->GetString() : BSTR(u""));
  const LONG number = value ? value->GetLong() : 0;
  if (field.setLong) return (object.*field.setLong)(number);
  return (object.*field.setByte)(static_cast<BYTE>(number & 0xFF));
}
