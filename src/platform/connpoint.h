// The connection point protocol: how a client connects its event sinks to an object that
// raises events. Only the interfaces; each event source implements them.
#pragma once

#include "platform/guid.h"
#include "platform/unknown.h"

struct IConnectionPoint;
struct IEnumConnectionPoints;
struct IEnumConnections;

struct CONNECTDATA {
  IUnknown* pUnk;  // the sink, with one reference that the receiver releases
  DWORD dwCookie;
};

struct IConnectionPointContainer : IUnknown {
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
  // CONNECT_E_NOCONNECTION for an interface the object raises no events through.
  virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;
};
TSL_INTERFACE_ID(IConnectionPointContainer, "{B196B284-BAB4-101A-B69C-00AA00341D07}")

struct IEnumConnectionPoints : IUnknown {
  // Up to `count` points, each with one reference; S_FALSE when fewer than `count` were left.
  virtual HRESULT Next(ULONG count, IConnectionPoint** points, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnectionPoints** copy) = 0;
};
TSL_INTERFACE_ID(IEnumConnectionPoints, "{B196B285-BAB4-101A-B69C-00AA00341D07}")

struct IConnectionPoint : IUnknown {
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;
};
TSL_INTERFACE_ID(IConnectionPoint, "{B196B286-BAB4-101A-B69C-00AA00341D07}")

struct IEnumConnections : IUnknown {
  // Up to `count` connections; each CONNECTDATA's sink carries one reference.
  virtual HRESULT Next(ULONG count, CONNECTDATA* connections, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnections** copy) = 0;
};
TSL_INTERFACE_ID(IEnumConnections, "{B196B287-BAB4-101A-B69C-00AA00341D07}")
