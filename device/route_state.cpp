#include "device/route_state.h"

#include <cstring>

uint8_t gbU2AMode = 1;
uint8_t gbAtaPassThrough = 0;
uint8_t gbPortAtaRoute[kPortAtaRouteEntries] = {};

namespace route {

uint8_t PortAtaRouteOf(uint32_t port) {
  return port < kPortAtaRouteEntries ? gbPortAtaRoute[port] : 0;
}

bool SetPortAtaRoute(uint32_t port, uint8_t entry) {
  if (port >= kPortAtaRouteEntries) return false;
  gbPortAtaRoute[port] = entry;
  return true;
}

void ClearPortAtaRoutes() { std::memset(gbPortAtaRoute, 0, sizeof gbPortAtaRoute); }

}  // namespace route
