// The busy pointer: the back end is told once when the first guard begins and once when the last
// one ends, however the guards nest.
#include "ui/busy_cursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/headless/headless_backend.h"

namespace {

class PointerBackend : public ui::headless::HeadlessBackend {
 public:
  void SetBusyCursor(bool busy) override { changes.push_back(busy); }
  std::vector<bool> changes;
};

TEST(BusyCursor, NestedGuardsTurnThePointerOnAndOffOnce) {
  PointerBackend backend;
  ui::SetBackend(&backend);
  {
    ui::BusyCursor outer;
    {
      ui::BusyCursor inner;
      EXPECT_TRUE(ui::IsBusy());
    }
    // The inner guard's end leaves the outer action busy.
    EXPECT_TRUE(ui::IsBusy());
    EXPECT_EQ(backend.changes, std::vector<bool>{true});
  }
  EXPECT_FALSE(ui::IsBusy());
  EXPECT_EQ(backend.changes, (std::vector<bool>{true, false}));
  ui::SetBackend(nullptr);
}

}  // namespace
