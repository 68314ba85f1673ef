// The desktop's opener with stand-in programs: it runs beside the UI thread, its end is collected
// by a thread of its own, and a failing end reaches the operator in the opener's message box.
#include "ui/desktop_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/ui_driver.h"
#include "ui/backend.h"

namespace {

constexpr uint32_t kWaitMs = 20000;

// PATH for one test.
class PathGuard {
 public:
  explicit PathGuard(const std::string& path) {
    const char* old = std::getenv("PATH");
    if (old) m_old = old;
    setenv("PATH", path.c_str(), 1);
  }
  ~PathGuard() {
    if (m_old) {
      setenv("PATH", m_old->c_str(), 1);
    } else {
      unsetenv("PATH");
    }
  }
  PathGuard(const PathGuard&) = delete;
  PathGuard& operator=(const PathGuard&) = delete;

 private:
  std::optional<std::string> m_old;
};

// A shell script in the folder, made executable; returns its path.
std::string Script(const testsupport::TempDir& dir, const std::string& name,
                   const std::string& body) {
  dir.Write(name, "#!/bin/sh\n" + body + "\n");
  chmod(dir.File(name).c_str(), 0755);
  return dir.File(name);
}

TEST(DesktopOpener, TheProgramsEndIsCollectedAndToldOnTheUiThread) {
  struct Case {
    const char* body;
    const char* failure;
  } cases[] = {{"exit 0", ""},
               {"exit 1", "ended with exit status 1"},
               {"exit 4", "ended with exit status 4"},
               {"kill -TERM $$", "was ended by signal 15"}};
  testsupport::UiDriver ui;
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Waits for the test's go before it ends: the start must not wait for it.
    std::string program = Script(
        dir, "prog",
        "printf '%s' \"$1\" >\"" + dir.File("arg") +
            "\"\n"
            "i=0; while [ ! -e \"" +
            dir.File("go") + "\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n" + c.body);
    std::remove(dir.File("go").c_str());
    std::remove(dir.File("arg").c_str());
    std::optional<std::string> ended;
    std::string error = "unset";
    ASSERT_TRUE(ui::StartProgram(
        program, "/srv/a b;c.txt", [&](const std::string& failure) { ended = failure; }, &error));
    EXPECT_EQ(error, "unset");
    ui.Pump();
    EXPECT_FALSE(ended) << "the start waited for the program";
    dir.Write("go", "");
    ASSERT_TRUE(ui::WaitDispatching([&] { return ended.has_value(); }, kWaitMs));
    EXPECT_EQ(*ended, c.failure);
    // One argument, as given: no shell read it.
    EXPECT_EQ(dir.Read("arg"), "/srv/a b;c.txt");
  }
  EXPECT_FALSE(ui::StartProgram(dir.File("missing"), "x", nullptr, nullptr));
  EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST(DesktopOpener, AFailingOrMissingOpenerIsToldInTheOpenersBox) {
  testsupport::UiDriver ui;
  ui::SetAppTitle("ZN SSD MP Tool V1.0");
  testsupport::TempDir dir;
  std::string opener = Script(dir, "bin/xdg-open", "exit 1");
  dir.Write("empty/.keep", "");
  std::string error;
  {
    PathGuard path(dir.File("bin"));
    ASSERT_TRUE(ui::OpenOnDesktop("/srv/report.txt", &error));
  }
  ASSERT_TRUE(ui::WaitDispatching([&] { return !ui.MessageBoxes().empty(); }, kWaitMs));
  auto boxes = ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot open /srv/report.txt: " + opener + " ended with exit status 1.");
  EXPECT_EQ(boxes[0].title, "ZN SSD MP Tool V1.0");
  EXPECT_EQ(boxes[0].type, ui::kMbOk | ui::kMbIconError);
  EXPECT_TRUE(error.empty());

  PathGuard path(dir.File("empty"));
  EXPECT_FALSE(ui::OpenOnDesktop("/srv/report.txt", &error));
  EXPECT_EQ(error,
            "Cannot open /srv/report.txt: no program to open it is installed (xdg-open was not "
            "found).");
}

}  // namespace
