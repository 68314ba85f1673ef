// A temporary station folder for the shell's tests: the working folder with its
// Configuration\System\RUZeriSetting.ini, a fixed computer name and adapter address, the headless
// UI driver and the run globals the page reads set back to their start values.
#pragma once
#include <filesystem>
#include <string>

#include "app/device_list_lib.h"
#include "app/page_globals.h"
#include "device/route_state.h"
#include "drive/path_globals.h"
#include "jobs/run_globals.h"
#include "platform/host_identity.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_driver.h"
#include "ui/sheet.h"

namespace apptest {

class StationFolder {
 public:
  // settings: the text of RUZeriSetting.ini ("\n" line ends are written as "\r\n").
  explicit StationFolder(const std::string& settings = "[General Info]\nTestStation=MP\n")
      : m_guard(m_dir.path()) {
    platform::SetProfileFlush(false);
    platform::SetComputerNameOverride("STATION1");
    platform::AdapterInfo adapter;
    platform::ParseHardwareAddress("00:1A:2B:3C:4D:5E", &adapter);
    platform::SetAdaptersInfoOverride(0, {adapter});
    WriteIni("Configuration/System/RUZeriSetting.ini", settings);
    g_CurrentFolder = platform::CurrentFolder();
    g_ParamIniPath = ".\\param.ini";
    g_ParamFDBIniPath = ".\\paramFDB.ini";
    g_bAutoRunMode = 0;
    g_bRunning = 0;
    gbU2AMode = 1;
    gbAtaPassThrough = 0;
  }
  ~StationFolder() {
    CDeviceListLib::DeleteInstance();
    ui::DiscardPosted();
    platform::SetComputerNameOverride("");
    platform::ClearAdaptersInfoOverride();
    g_bAutoRunMode = 0;
    g_bRunning = 0;
    platform::SetProfileFlush(true);
  }

  // Writes an INI file of the station folder with "\r\n" line ends.
  void WriteIni(const std::string& name, const std::string& text) const {
    std::string crlf;
    for (char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    m_dir.Write(name, crlf);
    // The profile layer answers from its cache; make sure it sees the new file.
    platform::WritePrivateProfileStringA(nullptr, nullptr, nullptr, HostName(name).c_str());
  }
  std::string Read(const std::string& name) const { return m_dir.Read(name); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(m_dir.File(name)); }
  std::string HostName(const std::string& name) const { return m_dir.File(name); }
  // Puts the stand-in listing library where the station loads it from.
  void InstallListingLibrary() const {
    std::filesystem::create_directories(m_dir.File("Configuration/System"));
    std::filesystem::copy_file(ZN_GETDEV_LIBRARY, m_dir.File("Configuration/System/libGetDev.so"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(ZN_GETDEVSATA_LIBRARY,
                               m_dir.File("Configuration/System/libGetDevSata.so"),
                               std::filesystem::copy_options::overwrite_existing);
  }
  const std::string& path() const { return m_dir.path(); }

  testsupport::UiDriver ui;

 private:
  testsupport::TempDir m_dir;
  platform::StationFolderGuard m_guard;
};

}  // namespace apptest
