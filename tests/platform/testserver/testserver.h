// The test server's class and interface, shared by the server library and the tests that
// load it.
#pragma once

#include "platform/unknown.h"

// A widget adds numbers and tells whether OleRun put it into its running state.
struct ITestWidget : IUnknown {
  virtual HRESULT Add(LONG a, LONG b, LONG* sum) = 0;
  virtual HRESULT WasRun(BOOL* running) = 0;
};
TSL_INTERFACE_ID(ITestWidget, "{6A1D3C52-8E47-4B0A-9C11-2F3E4D5A6B7C}")

constexpr CLSID CLSID_TestWidget = tsl::com::MakeGuid("{6A1D3C53-8E47-4B0A-9C11-2F3E4D5A6B7C}");
constexpr const char* kTestWidgetProgId = "Tessel.TestWidget.1";
constexpr const char* kTestWidgetVersionIndependentProgId = "Tessel.TestWidget";
