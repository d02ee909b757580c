// The radio service: the FM radio's stored channels and channel sets. The service works on a
// copy of the phone's radio settings: LoadSettings fills it from the phone, SaveSettings stores
// it, and ClearSettings empties the phone (and the copy) at once. Channel and set objects are
// views of the copy.
#pragma once

#include "platform/bstr.h"
#include "platform/types.h"
#include "qcl/QclServices.h"

// A set position that holds no channel.
inline constexpr BYTE QCL_RADIO_EMPTY_POSITION = 255;

struct IQclRadioChannel;
struct IQclRadioChannelSet;

struct IQclRadioService : IUnknown {
  virtual HRESULT LoadSettings() = 0;
  virtual HRESULT SaveSettings() = 0;
  virtual HRESULT ClearSettings() = 0;
  virtual HRESULT GetChannelCount(SHORT* count) = 0;
  virtual HRESULT GetChannelSetCount(SHORT* count) = 0;
  // Positions count from 0.
  virtual HRESULT GetChannel(SHORT position, IQclRadioChannel** channel) = 0;
  virtual HRESULT GetChannelSet(SHORT position, IQclRadioChannelSet** set) = 0;
  // A new channel with an index of its own; set positions refer to channels by that index.
  virtual HRESULT CreateChannel(IQclRadioChannel** channel) = 0;
};

// The frequency is in MHz.
struct IQclRadioChannel : IUnknown {
  virtual HRESULT GetIndex(SHORT* index) = 0;
  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT SetName(const BSTR& name) = 0;
  virtual HRESULT GetFrequency(float* frequency) = 0;
  virtual HRESULT SetFrequency(float frequency) = 0;
  virtual HRESULT GetStereo(VARIANT_BOOL* stereo) = 0;
  virtual HRESULT GetRds(VARIANT_BOOL* rds) = 0;
};
TSL_INTERFACE_ID(IQclRadioChannel, "{DEE2690C-E8EF-4365-B9CA-69A5412C7630}")

// A set has a fixed number of positions, each a channel index or QCL_RADIO_EMPTY_POSITION.
struct IQclRadioChannelSet : IUnknown {
  virtual HRESULT GetIndex(SHORT* index) = 0;
  virtual HRESULT GetCount(SHORT* count) = 0;
  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT GetChannel(SHORT position, SHORT* index) = 0;
  virtual HRESULT SetChannel(SHORT position, SHORT index) = 0;
};
TSL_INTERFACE_ID(IQclRadioChannelSet, "{7C8143D0-A509-4464-9BD6-771A501AEE65}")
