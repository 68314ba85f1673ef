#include "app/device_events.h"

#include <memory>

#include "sim/station.h"
#include "ui/window.h"

void WatchSimulatedStation(const std::shared_ptr<sim::Station>& station) {
  if (!station) return;
  std::weak_ptr<sim::Station> weak = station;
  station->SetPresenceListener([weak](uint32_t slot, bool arrived) {
    std::shared_ptr<sim::Station> live = weak.lock();
    if (!live) return;
    sim::Slot* s = live->GetSlot(slot);
    if (!s) return;
    ui::BroadcastDeviceChange(arrived ? ui::kDbtDeviceArrival : ui::kDbtDeviceRemoveComplete,
                              s->DevicePath());
  });
}
