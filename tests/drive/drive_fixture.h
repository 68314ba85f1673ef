// A station folder with the drive core's settings files, a fake tester drive per port and a fast
// clock, for one test.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device/route_state.h"
#include "drive/error_codes.h"
#include "platform/clock.h"
#include "platform/device_io.h"
#include "platform/host_identity.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/drive/fake_tester_drive.h"
#include "tests/support/temp_dir.h"

namespace drivetest {

class DriveFixture : public ::testing::Test {
 protected:
  explicit DriveFixture(uint32_t ports = 1)
      : m_stationGuard(m_dir.path()),
        m_fast(100),
        m_drive(std::make_shared<FakeTesterDrive>(ports)) {
    platform::SetProfileFlush(false);
    platform::SetComputerNameOverride("STATION7");
    platform::RegisterDeviceBackend(m_drive);
    gbU2AMode = 1;
    gbAtaPassThrough = 0;
    route::ClearPortAtaRoutes();
    m_dir.Write("Rep/D_Reports/.keep", "");
    m_dir.Write("Rep/Fail_Log/.keep", "");
    m_dir.Write("Configuration/System/.keep", "");
    InitErrorCodeMap();
  }
  ~DriveFixture() override {
    platform::UnregisterDeviceBackend(m_drive.get());
    platform::SetComputerNameOverride("");
    g_ErrorCodeMap.clear();
  }

  // Sets a key in a settings file of the station folder (Windows path such as ".\param.ini").
  void Ini(const char* file, const char* section, const char* key, const std::string& value) {
    platform::WritePrivateProfileStringA(section, key, value.c_str(), file);
  }
  std::string Read(const std::string& relative) const { return m_dir.Read(relative); }

  testsupport::TempDir m_dir;
  platform::StationFolderGuard m_stationGuard;
  platform::ClockSpeedGuard m_fast;
  std::shared_ptr<FakeTesterDrive> m_drive;
};

}  // namespace drivetest
