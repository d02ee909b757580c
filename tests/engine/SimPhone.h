// The engine on the simulated phone: libqclsim.so registered into a registry of the test
// program's own (with the model table), temporary copies of the phone images, a terminal
// manager's control interface, and an engine whose events are recorded from any thread.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "qclsim/QclSimControl.h"
#include "RecordingEvents.h"

namespace enginetest {

const std::filesystem::path& SimDir();

class SimPhoneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh copy of data/phones/<name> (or of the given JSON text) in the temporary directory.
  static std::string CopyImage(const std::string& name);
  static std::string WriteImage(const std::string& json);
  // Sets the image and attaches the phone, waiting until the engine heard of it.
  void Attach(const std::string& imagePath);
  void Remove();
  void SetFault(const char* operation, HRESULT hr, LONG adapterError, LONG count = QCLSIM_ALWAYS);
  LONG CallCount(const char* operation);
  // Runs a phone task on a thread of its own, as the COM object's worker does; the HRESULT it
  // would report (E_ABORT for a cancel).
  HRESULT OnWorker(const std::function<void()>& task);
  CString ProductCodeInMemory();
  CString ImeiInMemory();

  tsl::com::ComPtr<IQclSimControl> control;
  CQclServiceCache cache;
  RecordingEvents events;
  std::unique_ptr<CEngine> engine;
};

}  // namespace enginetest
