// The one-shot bad-block limit of the RDT result page, under one lock.
#include "rdt/rdt_limit.h"

#include <mutex>

namespace {

std::mutex g_RDTResultBBLimitLock;
bool g_bRDTResultBBLimitSet = false;
std::string g_strRDTResultBBLimit;

}  // namespace

void SetRDTResultBBLimit(bool set, const std::string& text) {
  std::lock_guard<std::mutex> lock(g_RDTResultBBLimitLock);
  g_bRDTResultBBLimitSet = set;
  g_strRDTResultBBLimit = text;
}

bool TakeRDTResultBBLimit(std::string* text) {
  std::lock_guard<std::mutex> lock(g_RDTResultBBLimitLock);
  if (!g_bRDTResultBBLimitSet) return false;
  g_bRDTResultBBLimitSet = false;
  if (text) *text = g_strRDTResultBBLimit;
  return true;
}
