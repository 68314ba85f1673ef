// zn-station: the station program. It runs in the station folder (the working directory).
// The window comes from the wxWidgets back end; --headless runs without one, writing every
// message box to standard error and answering it with its default button.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/format.h"
#include "platform/profile.h"
#include "ui/backend.h"
#include "ui/color_edit.h"
#include "ui/headless/headless_backend.h"
#include "ui/sheet.h"
#ifdef ZN_HAVE_WX
#include "ui/wx/wx_backend.h"
#endif

namespace {

constexpr int kUsageError = 2;

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

int RunWindow(int argc, char** argv, const std::string& caption) {
#ifdef ZN_HAVE_WX
  std::string error;
  if (!ui::wx::StartToolkit(argc, argv, &error)) {
    std::fprintf(stderr, "zn-station: %s; use --headless to run without a window\n", error.c_str());
    return kUsageError;
  }
  ui::SetBackend(ui::wx::GetWxBackend());
  {
    ui::PropertySheet sheet(caption);
    sheet.ShowMaximized(true);
    sheet.DoModal();
  }
  ui::wx::StopToolkit();
  return 0;
#else
  (void)argc;
  (void)argv;
  (void)caption;
  std::fprintf(stderr, "zn-station: built without the window back end; use --headless\n");
  return kUsageError;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: zn-station [--sim FILE] [--headless] [--start]\n");
      return 0;
    } else if (std::strcmp(argv[i], "--headless") == 0) {
      headless = true;
    } else if (std::strcmp(argv[i], "--sim") == 0 && i + 1 < argc) {
      ++i;  // the simulated station: taken up by the shell
    } else if (std::strcmp(argv[i], "--start") == 0) {
      // starts a run at once: taken up by the shell
    } else {
      std::fprintf(stderr, "zn-station: unknown option %s (see --help)\n", argv[i]);
      return kUsageError;
    }
  }
  std::string caption = Format("ZN %s MP Tool %s", "SSD", "V1.0");
  std::printf("%s\n", caption.c_str());
  std::fflush(stdout);
  ui::SetAppTitle(caption);
  // The status cells read their text size and the slot layout from the tool's settings.
  ui::CColorEdit::SetSettingReader([](const std::string& key, int defaultValue) {
    return static_cast<int>(platform::GetPrivateProfileIntA(
        "General Info", key.c_str(), defaultValue, ".\\Configuration\\System\\RUZeriSetting.ini"));
  });
  if (headless) {
    static ui::headless::HeadlessBackend backend;
    backend.SetConsoleMode(true);
    backend.SetTimerClock(ui::headless::HeadlessBackend::TimerClock::kProgram);
    ui::SetBackend(&backend);
    ui::SetBackend(nullptr);
    return 0;
  }
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "zn-station: no display (DISPLAY and WAYLAND_DISPLAY are unset); "
                 "use --headless to run without a window\n");
    return kUsageError;
  }
  return RunWindow(argc, argv, caption);
}
