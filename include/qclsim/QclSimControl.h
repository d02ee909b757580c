// The control interface of the simulated phone (libqclsim.so): what tests and the command-line
// client use to choose the phone image, attach, remove and switch phones, and make any QCL
// operation fail or slow down. It is obtained by QueryInterface on the simulator's terminal
// manager, created through the registry by ProgID (kQclSimTerminalManagerProgId).
//
// The phone image: a JSON file (schema in data/phones/SCHEMA.md). Unless SetImagePath chose
// one, the simulator uses the path in the environment variable TSL_PHONE_IMAGE (read when the
// library is first used); without either, no phone attaches until an image is set.
//
// Operations are named "<Interface>.<Method>" with the interface's name without its "IQcl"
// prefix, e.g. "IdentityDetails.ReadImei" or "PhonebookService.GetMemoryStatus";
// "<Interface>.*" names every method of an interface and "*" every operation.
//
// This header uses the platform's headers only.
#pragma once

#include "platform/bstr.h"
#include "platform/types.h"
#include "platform/unknown.h"

inline constexpr char kQclSimTerminalManagerProgId[] = "QuendaCL.TerminalManager";
inline constexpr char kQclSimImageVariable[] = "TSL_PHONE_IMAGE";
// How long (milliseconds, default 5000) an attach waits for another process to let the same
// phone image go before it fails with "the phone is in use by another program".
inline constexpr char kQclSimLockWaitVariable[] = "TSL_PHONE_LOCK_WAIT_MS";

// Adapter error numbers of the simulated phone's own refusals (any HRESULT is E_FAIL but for
// NOT_SAVED, which comes with the HRESULT of the file error).
inline constexpr LONG QCLSIM_ERROR_NO_PHONE = 7700;       // no phone is attached
inline constexpr LONG QCLSIM_ERROR_NOT_SUPPORTED = 7701;  // this model's generation lacks the call
inline constexpr LONG QCLSIM_ERROR_BAD_ARGUMENT = 7702;   // a selector or value the phone does not know
inline constexpr LONG QCLSIM_ERROR_NOT_SAVED = 7703;      // the change could not be saved to the phone image

// SetFault's count that keeps a fault firing until it is cleared.
inline constexpr LONG QCLSIM_ALWAYS = -1;

struct IQclSimControl : IUnknown {
  // The image the next attach loads; an empty path means none. A phone already attached
  // stays as it is (use SwitchImage to change phones).
  virtual HRESULT SetImagePath(const BSTR& path) = 0;
  virtual HRESULT GetImagePath(BSTR* path) = 0;
  // Loads the image and announces the phone to every started terminal manager. S_FALSE when
  // a phone is attached already (it is announced again). A refused image fails with
  // HRESULT_FROM_WIN32(ERROR_INVALID_DATA) and an error object whose description names the
  // file and the field; a missing file with the file's error.
  virtual HRESULT Attach() = 0;
  // Saves what changed, then announces the removal; S_FALSE when no phone was attached.
  virtual HRESULT Remove() = 0;
  // Remove, SetImagePath(path), Attach: one phone goes, another comes.
  virtual HRESULT SwitchImage(const BSTR& path) = 0;
  // Saves what changed now (atomically: a temporary file, then a rename).
  virtual HRESULT Flush() = 0;
  // Returns once every notification announced so far has been delivered.
  virtual HRESULT WaitForNotifications() = 0;
  // The operation fails `count` times from its next call (QCLSIM_ALWAYS: until cleared; 0
  // clears it) with `hr` (a failure code) and `adapterError` as the adapter error number.
  virtual HRESULT SetFault(const BSTR& operation, LONG count, HRESULT hr, LONG adapterError) = 0;
  // Every call of the operation first waits this long (0 clears).
  virtual HRESULT SetDelay(const BSTR& operation, LONG milliseconds) = 0;
  // Clears every fault and delay, those of the image included.
  virtual HRESULT ClearFaults() = 0;
  // How often the operation was called since the library was loaded (faulted calls count).
  virtual HRESULT GetCallCount(const BSTR& operation, LONG* count) = 0;
  // The attached phone's network type as its image gives it (0 unknown, 1 GSM, 2 TDMA, 5 both,
  // 6 GSM third generation), for clients that show it: the engine's interface does not carry it.
  // E_FAIL with no phone attached.
  virtual HRESULT GetNetworkType(LONG* networkType) = 0;
  // Every operation of every service, in name order, by index from 0: the names SetFault,
  // SetDelay and GetCallCount take. E_INVALIDARG for an index past the last.
  virtual HRESULT GetOperationCount(LONG* count) = 0;
  virtual HRESULT GetOperation(LONG index, BSTR* name) = 0;

  // A second phone for one program (a copy from one phone to another): HoldImageLock takes the
  // lock of the image at `path` for this process, as an attach does, and keeps it while other
  // images attach and go, until ReleaseImageLock. An attach of a held image uses the held lock.
  // Fails as Attach does ("the phone is in use by another program") when another program has
  // it; S_OK when this process holds it already.
  virtual HRESULT HoldImageLock(const BSTR& path) = 0;
  // Lets the held lock go; an attached image keeps its lock until it is removed.
  virtual HRESULT ReleaseImageLock(const BSTR& path) = 0;
};
TSL_INTERFACE_ID(IQclSimControl, "{7DFF4AC3-0096-4CBA-9EF5-BC95D5CBD167}")
