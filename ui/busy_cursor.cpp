#include "ui/busy_cursor.h"

#include <atomic>

#include "ui/backend.h"

namespace ui {

namespace {

std::atomic<int> g_depth{0};

}  // namespace

BusyCursor::BusyCursor() {
  if (g_depth++ > 0) return;
  if (Backend* b = GetBackend()) b->SetBusyCursor(true);
}

BusyCursor::~BusyCursor() {
  if (--g_depth > 0) return;
  if (Backend* b = GetBackend()) b->SetBusyCursor(false);
}

bool IsBusy() { return g_depth.load() > 0; }

}  // namespace ui
