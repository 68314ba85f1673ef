#include "sim/card_states.h"

#include <cstdlib>

namespace sim {

namespace {

std::string Strip(const std::string& text) {
  size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  size_t e = text.find_last_not_of(" \t");
  return text.substr(b, e - b + 1);
}

bool ParseHex(const std::string& text, size_t digits, uint32_t* out) {
  if (text.empty() || text.size() > digits) return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(text.c_str(), &end, 16);
  if (*end != '\0') return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    parts.push_back(Strip(text.substr(start, at == std::string::npos ? at : at - start)));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

bool ParseCardStates(const std::string& text, CardStateScript* out) {
  out->clear();
  if (Strip(text).empty()) return true;
  for (const std::string& group : Split(text, '|')) {
    std::vector<CardStateItem> items;
    for (const std::string& itemText : Split(group, ',')) {
      CardStateItem item;
      std::string spec = itemText;
      size_t star = spec.find('*');
      if (star != std::string::npos) {
        uint32_t reads = 0;
        std::string count = Strip(spec.substr(star + 1));
        char* end = nullptr;
        unsigned long v = std::strtoul(count.c_str(), &end, 10);
        if (count.empty() || *end != '\0' || v < 1 || v > 1000000) return false;
        reads = static_cast<uint32_t>(v);
        item.reads = reads;
        spec = Strip(spec.substr(0, star));
      }
      if (spec == "--") {
        item.noAnswer = true;
        items.push_back(item);
        continue;
      }
      size_t colon = spec.find(':');
      uint32_t status = 0;
      if (!ParseHex(Strip(spec.substr(0, colon)), 2, &status)) return false;
      item.status = static_cast<uint8_t>(status);
      if (colon != std::string::npos) {
        uint32_t sncl = 0;
        std::string bytes = Strip(spec.substr(colon + 1));
        if (bytes.size() != 4 || !ParseHex(bytes, 4, &sncl)) return false;
        item.sn = static_cast<uint8_t>(sncl >> 8);
        item.cl = static_cast<uint8_t>(sncl);
      }
      items.push_back(item);
    }
    out->push_back(items);
  }
  return true;
}

void CardStatePlayer::OnPowerOn() {
  ++m_powerOns;
  m_item = 0;
  m_readsOfItem = 0;
}

bool CardStatePlayer::Next(CardStateItem* out) {
  if (m_script == nullptr || m_powerOns == 0 || m_powerOns > m_script->size()) return false;
  const std::vector<CardStateItem>& group = (*m_script)[m_powerOns - 1];
  if (group.empty()) return false;
  const CardStateItem& item = group[m_item];
  *out = item;
  if (++m_readsOfItem >= item.reads && m_item + 1 < group.size()) {
    ++m_item;
    m_readsOfItem = 0;
  }
  return true;
}

}  // namespace sim
