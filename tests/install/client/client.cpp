// A client of the installed engine: creates it by its ProgID and prints the phone's identifier
// and product code.
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/com.h"
#include "tsleng/tsleng.h"

int main() {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  CLSID clsid;
  tsl::com::ComPtr<ITSLEngine> engine;
  HRESULT hr = CLSIDFromProgID(kTSLEngineVersionIndependentProgId, &clsid);
  if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITSLEngine, reinterpret_cast<void**>(&engine));
  if (FAILED(hr)) return std::fprintf(stderr, "cannot create the engine: 0x%08X\n", static_cast<unsigned>(hr)), 1;
  BSTR id, type;
  MediaType media{};
  // The phone's attach reaches the engine on a thread of its own.
  for (int tries = 0; tries < 200 && SUCCEEDED(hr) && type.str().empty(); ++tries) {
    if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    hr = engine->GetPhoneInfo(&id, &type, &media);
  }
  std::printf("%s %s\n", Utf16ToUtf8(id.str()).c_str(), Utf16ToUtf8(type.str()).c_str());
  engine.Reset();
  CoUninitialize();
  return type.str().empty() ? 1 : 0;
}
