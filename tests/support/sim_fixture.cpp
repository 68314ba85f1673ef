#include "tests/support/sim_fixture.h"

#include <gtest/gtest.h>

#include "platform/format.h"

namespace testsupport {

SimStation::SimStation(const std::string& description) {
  m_station = sim::Station::FromText(description, &m_error);
  if (m_station) sim::Activate(m_station);
}

SimStation::~SimStation() {
  if (m_station) {
    m_station->GetTrace().Close();
    if (sim::ActiveStation() == m_station) sim::Deactivate();
  }
}

sim::Slot& SimStation::slot(uint32_t n) {
  sim::Slot* s = m_station ? m_station->GetSlot(n) : nullptr;
  if (!s) {
    ADD_FAILURE() << "the simulated station has no slot " << n;
    static sim::StationConfig empty;
    static sim::SlotConfig none;
    static sim::Trace trace;
    static sim::Slot placeholder(empty, none, &trace);
    return placeholder;
  }
  return *s;
}

void SimStation::StartTrace() {
  if (!m_station) return;
  m_station->GetTrace().SetCallback([this](const std::string& line) {
    std::lock_guard<std::mutex> lock(m_traceMutex);
    m_trace.push_back(line);
  });
}

std::vector<std::string> SimStation::TraceLines() const {
  std::lock_guard<std::mutex> lock(m_traceMutex);
  return m_trace;
}

std::string SimDrives(uint32_t n, const std::string& extra) {
  std::string text = Format("[Station]\nSlots=%u\n", n);
  for (uint32_t i = 1; i <= n; ++i) text += Format("[Slot%u]\nDrive=1\n", i);
  return text + extra;
}

}  // namespace testsupport
