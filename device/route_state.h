// Route state shared by all command objects.
//
// gbU2AMode        1: drives are opened by their ROOT_Device path and blocks go as SAT CDBs;
//                  0: drives are opened as "\\.\PhysicalDrive%d" (the tester's port); blocks go
//                  on the SCSI route, the tester's own untranslated. Set at start-up from ZN_U2A
//                  (default 1).
// gbAtaPassThrough 1: ports may use the ATA route. Set by the production page (PortType 1).
// gbPortAtaRoute   per port: 1 the port answered IDENTIFY on the ATA route and keeps using it.
//                  Written only by CSataCmd::IdentifyDevice, each entry by its port's thread.
//                  Ports past the table (a host may list up to 128 drives) read 0: the SCSI
//                  route.
#pragma once
#include <cstdint>

constexpr uint32_t kPortAtaRouteEntries = 25;

extern uint8_t gbU2AMode;
extern uint8_t gbAtaPassThrough;
extern uint8_t gbPortAtaRoute[kPortAtaRouteEntries];

namespace route {

// The route entry of a port; 0 for a port outside the table.
uint8_t PortAtaRouteOf(uint32_t port);
// Writes a port's entry; false (nothing written) when the port lies outside the table.
bool SetPortAtaRoute(uint32_t port, uint8_t entry);
// Clears every entry (the production page's initialisation).
void ClearPortAtaRoutes();

}  // namespace route
