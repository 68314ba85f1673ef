// Shared set-up of the command-layer tests: the recording back end registered, the route state
// and the ROOT_Device list prepared, a fast clock and a station folder of its own.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "device/root_device.h"
#include "device/route_state.h"
#include "platform/clock.h"
#include "platform/device_io.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "tests/device/recording_backend.h"
#include "tests/support/temp_dir.h"

namespace devicetest {

// "A1 08 0E" -> bytes, padded with zeros to 16 (or to pad).
inline std::vector<uint8_t> Hex(const std::string& text, size_t pad = 16) {
  std::vector<uint8_t> out;
  unsigned v;
  int n;
  const char* p = text.c_str();
  while (std::sscanf(p, "%x%n", &v, &n) == 1) {
    out.push_back(static_cast<uint8_t>(v));
    p += n;
  }
  if (out.size() < pad) out.resize(pad, 0);
  return out;
}

// The route state and station folder of one test: the U2A route without ATA pass-through, no
// port routes, a temporary station folder; all put back when it ends.
class RouteStationGuard {
 public:
  RouteStationGuard()
      : m_savedStation(platform::StationFolder()),
        m_savedU2A(gbU2AMode),
        m_savedAta(gbAtaPassThrough) {
    gbU2AMode = 1;
    gbAtaPassThrough = 0;
    route::ClearPortAtaRoutes();
    platform::SetStationFolder(m_station.path());
  }
  ~RouteStationGuard() {
    platform::SetStationFolder(m_savedStation);
    gbU2AMode = m_savedU2A;
    gbAtaPassThrough = m_savedAta;
    route::ClearPortAtaRoutes();
  }
  RouteStationGuard(const RouteStationGuard&) = delete;
  RouteStationGuard& operator=(const RouteStationGuard&) = delete;

  // Writes a file of the station folder (".\name").
  void Write(const std::string& name, const std::string& text) { m_station.Write(name, text); }

 private:
  testsupport::TempDir m_station;
  std::string m_savedStation;
  uint8_t m_savedU2A;
  uint8_t m_savedAta;
};

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
      rootdevice::Clear(&g_RootDevice);
      for (uint32_t port = 1; port <= 24; ++port) {
        rootdevice::SetEntry(&g_RootDevice, port - 1, Format("node%u", port),
                             Format("/fake/dev%u", port));
      }
      rootdevice::SetCount(&g_RootDevice, 24);
    }
    backend = std::make_shared<RecordingBackend>();
    platform::RegisterDeviceBackend(backend);
  }

  void TearDown() override { platform::UnregisterDeviceBackend(backend.get()); }

  // Writes a file of the station folder (".\name").
  void WriteStationFile(const std::string& name, const std::string& text) {
    m_routeStation.Write(name, text);
  }

  platform::ClockSpeedGuard m_fast{1000};
  std::shared_ptr<RecordingBackend> backend;

 private:
  RouteStationGuard m_routeStation;
};

}  // namespace devicetest
