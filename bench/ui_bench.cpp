// Cost of the UI layer: a control update through the layer (state under its lock, mirrored to
// the headless back end) against a plain string assignment, and the posted-work queue.
#include <benchmark/benchmark.h>

#include <string>

#include "tests/support/ui_driver.h"
#include "ui/window.h"

namespace {

void BM_DirectStringAssign(benchmark::State& state) {
  std::string cell;
  int i = 0;
  for (auto _ : state) {
    cell = (++i & 1) ? "Testing" : "PASS";
    benchmark::DoNotOptimize(cell);
  }
}
BENCHMARK(BM_DirectStringAssign);

void BM_ControlSetTextOnUiThread(benchmark::State& state) {
  testsupport::UiDriver ui;
  ui::Window w({{1, ui::ControlKind::kEdit, "", {0, 0, 100, 20}, ui::kStyleNone}});
  w.Create();
  ui::Control* cell = w.GetDlgItem(1);
  int i = 0;
  for (auto _ : state) cell->SetWindowText((++i & 1) ? "Testing" : "PASS");
}
BENCHMARK(BM_ControlSetTextOnUiThread);

void BM_ColorEditRepaint(benchmark::State& state) {
  testsupport::UiDriver ui;
  ui::Window w({{1, ui::ControlKind::kColorEdit, "", {0, 0, 120, 60}, ui::kStyleDisabled}});
  w.Create();
  ui::Control* cell = w.GetDlgItem(1);
  for (auto _ : state) cell->SetWindowText("Error*0x012");
}
BENCHMARK(BM_ColorEditRepaint);

void BM_PostAndRun(benchmark::State& state) {
  testsupport::UiDriver ui;
  int n = 0;
  for (auto _ : state) {
    ui::Post([&n] { ++n; });
    ui::RunPosted();
  }
  benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_PostAndRun);

}  // namespace
