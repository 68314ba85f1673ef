// Posting from worker threads, the dispatching wait, and timers on the test clock.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "tests/support/ui_driver.h"
#include "ui/backend.h"
#include "ui/window.h"

namespace {

using ui::ControlKind;

class CellWindow : public ui::Window {
 public:
  CellWindow()
      : ui::Window({{1, ControlKind::kEdit, "", {0, 0, 100, 20}, ui::kStyleNone},
                    {2, ControlKind::kProgress, "", {0, 30, 100, 20}, ui::kStyleNone},
                    {3, ControlKind::kListBox, "", {0, 60, 100, 80}, ui::kStyleNone}}) {}
  void OnTimer(uint32_t id) override {
    m_ticks.push_back(id);
    if (id == 4 && ++m_fourTicks == 5) KillTimer(4);  // a timer that stops itself
  }
  std::vector<uint32_t> m_ticks;
  int m_fourTicks = 0;
};

TEST(UiThreads, WorkerUpdatesAreReadableAtOnceAndMirroredOnTheUiThread) {
  testsupport::UiDriver ui;
  CellWindow w;
  ASSERT_TRUE(w.Create());
  ui::Control* cell = w.GetDlgItem(1);
  ui::Control* bar = w.GetDlgItem(2);
  ui::Control* list = w.GetDlgItem(3);
  int syncsBefore = ui.Backend().SyncCount(cell);

  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      std::string t = cell->GetWindowText();  // never torn
      ASSERT_TRUE(t.empty() || t.rfind("Testing ", 0) == 0);
    }
  });
  std::thread worker([&] {
    for (int i = 0; i < 2000; ++i) {
      cell->SetWindowText("Testing " + std::to_string(i));
      bar->SetPos(i % 101);
    }
    list->AddString("done");
  });
  worker.join();
  stop = true;
  reader.join();

  EXPECT_EQ(cell->GetWindowText(), "Testing 1999");
  EXPECT_EQ(list->GetCount(), 1);
  // The back end has not been touched from the worker; it catches up when the UI thread pumps,
  // once for many updates.
  EXPECT_EQ(ui.Backend().SyncCount(cell), syncsBefore);
  EXPECT_GT(ui.Pump(), 0u);
  EXPECT_EQ(ui.Backend().SyncCount(cell), syncsBefore + 1);
  EXPECT_FALSE(ui.Backend().SyncedOffUiThread());
}

TEST(UiThreads, PostedWorkRunsInOrderOnlyWhenPumped) {
  testsupport::UiDriver ui;
  std::vector<int> order;
  std::thread worker([&] {
    for (int i = 0; i < 5; ++i) ui::Post([&order, i] { order.push_back(i); });
  });
  worker.join();
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(ui.Pump(), 5u);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(UiThreads, WaitDispatchingRunsPostedWorkUntilTheConditionHolds) {
  testsupport::UiDriver ui;
  platform::ClockSpeedGuard fast(1000);
  std::atomic<int> finished{0};
  int shown = 0;
  std::vector<std::thread> jobs;
  for (int i = 0; i < 4; ++i) {
    jobs.emplace_back([&] {
      platform::Sleep(200);
      ui::Post([&] { ++shown; });
      ++finished;
    });
  }
  EXPECT_TRUE(ui::WaitDispatching([&] { return finished == 4 && shown == 4; }));
  for (auto& t : jobs) t.join();
  EXPECT_EQ(shown, 4);
  // A condition that never holds ends at the time-out.
  EXPECT_FALSE(ui::WaitDispatching([] { return false; }, 3000));
}

TEST(UiThreads, WindowOfPostedWorkMayBeGoneBeforeThePump) {
  testsupport::UiDriver ui;
  auto w = std::make_unique<CellWindow>();
  ASSERT_TRUE(w->Create());
  ui::Control* cell = w->GetDlgItem(1);
  std::thread([&] { cell->SetWindowText("late"); }).join();
  w.reset();
  EXPECT_EQ(ui.Pump(), 1u);  // the sync finds its control gone and does nothing
}

// A worker's file dialog waits for the UI thread, which shows it and hands back the choice (the
// default extension added) or the cancel.
TEST(UiThreads, WorkerFileDialogIsAnsweredOnTheUiThread) {
  testsupport::UiDriver driver;
  driver.AnswerFileDialog("/tmp/a");
  driver.CancelFileDialog();
  std::atomic<int> done{0};
  std::string first, second = "kept";
  bool ok1 = false, ok2 = true;
  std::thread worker([&] {
    ui::FileDialogRequest request;
    request.defaultExt = "txt";
    ok1 = ui::FileDialog(nullptr, request, &first);
    ok2 = ui::FileDialog(nullptr, request, &second);
    done = 1;
  });
  EXPECT_TRUE(ui::WaitDispatching([&] { return done.load() == 1; }, 5000));
  worker.join();
  EXPECT_TRUE(ok1);
  EXPECT_EQ(first, "/tmp/a.txt");
  EXPECT_FALSE(ok2);
  EXPECT_EQ(second, "kept");
  EXPECT_EQ(driver.Backend().FileDialogs().size(), 2u);
}

TEST(UiTimers, TimersFireInTimeOrderOnTheTestClock) {
  testsupport::UiDriver ui;
  CellWindow w;
  ASSERT_TRUE(w.Create());
  w.SetTimer(2, 1000);
  w.SetTimer(3, 500);
  EXPECT_EQ(ui.AdvanceTimers(499), 0u);
  // Up to 2000: 3 at 500, 1000, 1500, 2000 and 2 at 1000, 2000; ties in the order set.
  EXPECT_EQ(ui.AdvanceTimers(1501), 6u);
  EXPECT_EQ(w.m_ticks, (std::vector<uint32_t>{3, 2, 3, 3, 2, 3}));
  w.m_ticks.clear();
  w.KillTimer(3);
  EXPECT_FALSE(w.HasTimer(3));
  ui.AdvanceTimers(1000);
  EXPECT_EQ(w.m_ticks, (std::vector<uint32_t>{2}));
}

TEST(UiTimers, HandlerThatKillsItsTimerStopsIt) {
  testsupport::UiDriver ui;
  CellWindow w;
  ASSERT_TRUE(w.Create());
  w.SetTimer(4, 100);
  ui.AdvanceTimers(10000);
  EXPECT_EQ(w.m_fourTicks, 5);
  EXPECT_FALSE(ui.FireTimer(w, 4));
}

TEST(UiTimers, RestartingResetsThePeriodAndWorkerCallsArriveByPost) {
  testsupport::UiDriver ui;
  CellWindow w;
  ASSERT_TRUE(w.Create());
  w.SetTimer(2, 1000);
  ui.AdvanceTimers(900);
  w.SetTimer(2, 1000);  // restarted: next tick 1000 ms from now
  ui.AdvanceTimers(900);
  EXPECT_TRUE(w.m_ticks.empty());
  ui.AdvanceTimers(100);
  EXPECT_EQ(w.m_ticks.size(), 1u);

  std::thread([&] { w.SetTimer(5, 100); }).join();
  EXPECT_FALSE(w.HasTimer(5));
  ui.Pump();
  EXPECT_EQ(w.TimerPeriod(5), 100u);
  EXPECT_TRUE(ui.FireTimer(w, 5));
  EXPECT_EQ(w.m_ticks.back(), 5u);
}

TEST(UiTimers, DeviceNotificationsReachCreatedWindows) {
  testsupport::UiDriver ui;
  struct DeviceWindow : ui::Window {
    void OnDeviceChange(uint32_t event, const std::string& data) override {
      events.emplace_back(event, data);
    }
    std::vector<std::pair<uint32_t, std::string>> events;
  } w;
  ASSERT_TRUE(w.Create());
  std::thread([] { ui::BroadcastDeviceChange(ui::kDbtDeviceArrival, "/dev/sdb"); }).join();
  EXPECT_TRUE(w.events.empty());
  ui.Pump();
  ASSERT_EQ(w.events.size(), 1u);
  EXPECT_EQ(w.events[0].first, ui::kDbtDeviceArrival);
}

}  // namespace

namespace {

// The program's headless run: timers tick on the platform clock, and a modal dialog keeps
// dispatching until one of them ends it.
class CountdownDialog : public ui::Dialog {
 public:
  CountdownDialog() : ui::Dialog({}, "Waiting") {}
  bool OnInitDialog() override {
    SetTimer(7, 100);
    return true;
  }
  void OnTimer(uint32_t id) override {
    if (id == 7 && ++m_ticks == 3) EndDialog(ui::kIdOk);
  }
  int m_ticks = 0;
};

TEST(UiTimers, ProgramClockDrivesTimersOfAModalDialog) {
  testsupport::UiDriver ui;
  platform::ClockSpeedGuard fast(1000);
  ui.Backend().SetTimerClock(ui::headless::HeadlessBackend::TimerClock::kProgram);
  CountdownDialog dlg;
  EXPECT_EQ(dlg.DoModal(), ui::kIdOk);
  EXPECT_EQ(dlg.m_ticks, 3);
}

}  // namespace

namespace {

TEST(UiTimers, OverdueTicksOnTheProgramClockComeAsOne) {
  testsupport::UiDriver ui;
  ui.Backend().SetTimerClock(ui::headless::HeadlessBackend::TimerClock::kProgram);
  CellWindow w;
  ASSERT_TRUE(w.Create());
  w.SetTimer(2, 100);
  {
    platform::ClockSpeedGuard fast(1000);
    platform::Sleep(1000);  // ten periods pass while the UI thread is busy
  }
  ui.Backend().DispatchEvents(0);
  EXPECT_EQ(w.m_ticks.size(), 1u);
}

}  // namespace
