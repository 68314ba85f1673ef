// Scripted card states of a drive while it comes up: what the tester's card-state reply shows
// after each power-on, before the drive's own status takes over.
//
// Station-file form (key CardStates of a slot), one group per power-on separated by '|':
//   CardStates=50 | 50,71 | 50
//   item  SS[:SNCL][*n]   status SS (hex), optional SN and CL bytes (hex, e.g. D0:ABCD for a
//                         drive busy in its own burn-in), shown for n card-state reads (1 unless
//                         given; the last item of a group stays until the next power-on)
//         --[*n]          the card-state read is not answered (the command fails)
// After the last group the drive's own status is shown. The first group starts at the first
// power-on the bridge performs (a drive is powered when the station starts).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct CardStateItem {
  uint8_t status = 0x50;
  uint8_t sn = 0;
  uint8_t cl = 0;
  uint32_t reads = 1;
  bool noAnswer = false;
};
using CardStateScript = std::vector<std::vector<CardStateItem>>;

// False when an item is not of the form above.
bool ParseCardStates(const std::string& text, CardStateScript* out);

// Plays a script. Not thread-safe: the slot serialises every call.
class CardStatePlayer {
 public:
  explicit CardStatePlayer(const CardStateScript* script) : m_script(script) {}
  void OnPowerOn();
  // The scripted state of the next read; false when the drive's own status applies.
  bool Next(CardStateItem* out);

 private:
  const CardStateScript* m_script;
  size_t m_powerOns = 0;  // groups started
  size_t m_item = 0;
  uint32_t m_readsOfItem = 0;
};

}  // namespace sim
