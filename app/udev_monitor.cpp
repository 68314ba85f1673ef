// The udev side of the disk notifications. Kept in the program's own folder so that the lower
// libraries stay free of libudev.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "app/device_events.h"
#include "ui/window.h"

#ifdef ZN_HAVE_UDEV
#include <libudev.h>
#endif

struct UdevDiskMonitor::State {
#ifdef ZN_HAVE_UDEV
  udev* context = nullptr;
  udev_monitor* monitor = nullptr;
#endif
  int stopFd = -1;
  std::thread thread;
  std::atomic<bool> running{false};
};

UdevDiskMonitor::UdevDiskMonitor() : m_state(std::make_unique<State>()) {}

UdevDiskMonitor::~UdevDiskMonitor() { Stop(); }

bool UdevDiskMonitor::IsRunning() const { return m_state->running; }

#ifdef ZN_HAVE_UDEV

namespace {

void Watch(udev_monitor* monitor, int stopFd) {
  pollfd fds[2] = {{udev_monitor_get_fd(monitor), POLLIN, 0}, {stopFd, POLLIN, 0}};
  for (;;) {
    int n = poll(fds, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    udev_device* device = udev_monitor_receive_device(monitor);
    if (!device) continue;
    const char* action = udev_device_get_action(device);
    const char* node = udev_device_get_devnode(device);
    if (action && node) {
      if (std::strcmp(action, "add") == 0) {
        ui::BroadcastDeviceChange(ui::kDbtDeviceArrival, node);
      } else if (std::strcmp(action, "remove") == 0) {
        ui::BroadcastDeviceChange(ui::kDbtDeviceRemoveComplete, node);
      }
    }
    udev_device_unref(device);
  }
}

}  // namespace

bool UdevDiskMonitor::Start(std::string* error) {
  if (m_state->running) return true;
  State& s = *m_state;
  s.context = udev_new();
  if (!s.context) {
    if (error) *error = "udev is not available";
    return false;
  }
  s.monitor = udev_monitor_new_from_netlink(s.context, "udev");
  if (!s.monitor ||
      udev_monitor_filter_add_match_subsystem_devtype(s.monitor, "scsi_generic", nullptr) < 0 ||
      udev_monitor_enable_receiving(s.monitor) < 0) {
    if (error) *error = "cannot watch udev events";
    Stop();
    return false;
  }
  s.stopFd = eventfd(0, EFD_CLOEXEC);
  if (s.stopFd < 0) {
    if (error) *error = "cannot make the monitor's stop event";
    Stop();
    return false;
  }
  udev_monitor* monitor = s.monitor;
  int stopFd = s.stopFd;
  try {
    s.thread = std::thread([monitor, stopFd] { Watch(monitor, stopFd); });
  } catch (...) {
    if (error) *error = "cannot start the udev watch thread";
    Stop();
    return false;
  }
  s.running = true;
  return true;
}

void UdevDiskMonitor::Stop() {
  State& s = *m_state;
  if (s.thread.joinable()) {
    uint64_t one = 1;
    ssize_t written = write(s.stopFd, &one, sizeof(one));
    (void)written;
    s.thread.join();
  }
  if (s.stopFd >= 0) close(s.stopFd);
  s.stopFd = -1;
  if (s.monitor) udev_monitor_unref(s.monitor);
  s.monitor = nullptr;
  if (s.context) udev_unref(s.context);
  s.context = nullptr;
  s.running = false;
}

#else

bool UdevDiskMonitor::Start(std::string* error) {
  if (error) *error = "built without udev";
  return false;
}

void UdevDiskMonitor::Stop() { m_state->running = false; }

#endif
