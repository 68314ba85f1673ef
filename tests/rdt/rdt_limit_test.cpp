// The result page's one-shot bad-block limit.
#include "rdt/rdt_limit.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

TEST(RdtResultBBLimit, TakenOnceThenCleared) {
  SetRDTResultBBLimit(true, "3%");
  std::string text;
  bool taken = false;
  std::thread job([&] { taken = TakeRDTResultBBLimit(&text); });
  job.join();
  EXPECT_TRUE(taken);
  EXPECT_EQ(text, "3%");
  EXPECT_FALSE(TakeRDTResultBBLimit(&text));
  SetRDTResultBBLimit(true, "5");
  SetRDTResultBBLimit(false, "");
  EXPECT_FALSE(TakeRDTResultBBLimit(&text));
}

}  // namespace
