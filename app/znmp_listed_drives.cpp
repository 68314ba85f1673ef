// The drives the listing library reports when the page opens, placed by position (with the
// device-list route, port p is list entry p - 1) until a mapping pass places them by hub or
// drive number.
#include <mutex>
#include <string>

#include "app/device_list_lib.h"
#include "app/page_globals.h"
#include "app/znmp_page.h"
#include "device/root_device.h"
#include "device/route_state.h"

void CPropertyPage_ZNMP::ShowListedDrives() {
  if (!gbU2AMode) return;
  std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
  uint32_t count = ListDevices();
  for (int slot = 1; slot <= m_nSlotCount && slot <= kMaxConfiguredSlots; ++slot) {
    uint32_t entry = static_cast<uint32_t>(slot - 1);
    std::string path = entry < count ? rootdevice::DevicePath(&g_RootDevice, entry) : "NULL";
    bool present = !path.empty() && path != "NULL";
    uint32_t port = present ? entry + 1 : 0;
    m_SlotDevice[slot] = port;
    g_SlotDevice[slot] = port;
    ui::CColorEdit* edit = SlotStatusEdit(slot);
    if (!edit) continue;
    if (present) {
      edit->SetColors2(0x000000, ui::Rgb(0xC8, 0xE6, 0xFF));
      edit->SetWindowText(rootdevice::NodeName(&g_RootDevice, entry));
    } else {
      edit->SetColors2(ui::GetSysColor(ui::kColorGrayText), 0xFFFFFF);
      edit->SetWindowText("");
    }
    edit->Invalidate();
  }
}
