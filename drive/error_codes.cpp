#include "drive/error_codes.h"

#include <initializer_list>

#include "platform/format.h"

std::map<std::string, uint32_t> g_ErrorCodeMap;

namespace {

struct CodeGroup {
  uint32_t number;
  std::initializer_list<const char*> codes;
};

// Fill order matters: a code's value is its place in its group.
const CodeGroup kGroups[] = {
    {0,  // S: setting or file
     {"S_x01", "S_D02", "S_D03", "S_x04", "S_x05", "S_x06", "S_B07", "S_R08",
      "S_R09", "S_M10", "S_x11", "S_x12", "S_x13", "S_x14", "S_x15", "S_x16",
      "S_x17", "S_x18", "S_x19", "S_x20", "S_x21", "S_x22", "S_x23", "S_K24",
      "S_x25", "S_x26", "S_x27", "S_x28", "S_x29", "S_x30", "S_x31", "S_x32"}},
    {1,  // M: device does not match the settings
     {"M_x01", "M_D02", "M_x03", "M_x04", "M_x05", "M_D06", "M_x07", "M_x08", "M_D09", "M_D10",
      "M_x11", "M_D12", "M_D13", "M_D14", "M_x15", "M_I16", "M_G17", "M_T18", "M_x19", "M_D20",
      "M_x21", "M_x22", "M_T23", "M_T24", "M_T25", "M_x26", "M_x27", "M_x28", "M_T29", "M_x30",
      "M_A31", "M_T32", "M_x33", "M_x34", "M_T35", "M_x36", "M_x37", "M_x38", "M_x39", "M_A40",
      "M_x41", "M_D42", "M_D43", "M_D44", "M_D45", "M_D46", "M_D47", "M_D48", "M_T49", "M_T50",
      "M_S51", "M_D52", "M_D53", "M_T54", "M_A55", "M_A56", "M_D57", "M_x58", "M_T59", "M_T60"}},
    {2,  // P: power, presence, security state
     {"P_x01", "P_x02", "P_B03", "P_B04", "P_B05", "P_x06", "P_x07", "P_x08", "P_x09", "P_x10",
      "P_x11", "P_U12", "P_U13", "P_U14", "P_x15", "P_x16", "P_x17", "P_x18", "P_x19"}},
    {3,  // F: flash result
     {"F_x01", "F_x02", "F_E03", "F_E04", "F_L05", "F_L06", "F_H07", "F_H08", "F_x09",
      "F_J10", "F_K11", "F_K12", "F_K13", "F_x14", "F_x15", "F_x16", "F_K17", "F_K18",
      "F_K19", "F_x20", "F_R21", "F_R22", "F_R23", "F_M24", "F_M25", "F_x26", "F_J27",
      "F_T28", "F_T29", "F_x30", "F_x31", "F_T32", "F_T33", "F_T34", "F_D35", "F_T36",
      "F_T37", "F_T38", "F_T39", "F_T40", "F_T41", "F_J42", "F_J43", "F_J44", "F_J45",
      "F_J46", "F_L47", "F_L48", "F_x49", "F_T10", "F_T27", "F_x50"}},
    {4,  // I: device command or state
     {"I_x01",  "I_x02",  "I_G03", "I_x04", "I_x05", "I_x06", "I_x07", "I_x08", "I_x09", "I_Q10",
      "I_x11",  "I_x12",  "I_x13", "I_x14", "I_G15", "I_J16", "I_J17", "I_x18", "I_x19", "I_x20",
      "I_x21",  "I_x22",  "I_x23", "I_x24", "I_x25", "I_x26", "I_x27", "I_F28", "I_F29", "I_x30",
      "I_x31",  "I_x32",  "I_x33", "I_x34", "I_x35", "I_x36", "I_x37", "I_x38", "I_x39", "I_x40",
      "I_x41",  "I_x42",  "I_T52", "I_V01", "I_x45", "I_x46", "I_x47", "I_x48", "I_U49", "I_x50",
      "I_x51",  "I_S52",  "I_x53", "I_x54", "I_x55", "I_x56", "I_M57", "I_M58", "I_x59", "I_x60",
      "I_x61",  "I_x62",  "I_x63", "I_x64", "I_x65", "I_x66", "I_x67", "I_x68", "I_x69", "I_x70",
      "I_x71",  "I_x72",  "I_x74", "I_U73", "I_U74", "I_U75", "I_U76", "I_U77", "I_x78", "I_x79",
      "I_x80",  "I_x81",  "I_x82", "I_x83", "I_x84", "I_x85", "I_x86", "I_x87", "I_x88", "I_x89",
      "I_x90",  "I_x91",  "I_D92", "I_x93", "I_T94", "I_D95", "I_A96", "I_T97", "I_T98", "I_x99",
      "I_T100", "I_x101", "I_xA1", "I_xA2", "I_xA3", "I_xA4", "I_xA5", "I_xA6", "I_xA7", "I_xA8",
      "I_xA9",  "I_T53",  "I_T54", "I_H10", "I_V02"}},
    {5,  // D: DDR setting
     {"D_S01", "D_S02", "D_S03", "D_S04", "D_S05", "D_S06", "D_x07", "D_x08", "D_S09", "D_S10",
      "D_S11", "D_S12", "D_S13", "D_S14", "D_S15", "D_x16", "D_x17", "D_x18", "D_D01"}},
    {6,  // T: tester command ("T_01 " keeps its trailing blank)
     {"T_01 ", "T_x02", "T_x03", "T_A04", "T_x05", "T_X06", "T_x07", "T_x08", "T_x09", "T_x10",
      "T_x11", "T_x12", "T_x13", "T_x14", "T_x15", "T_x16", "T_x17", "T_x18", "T_x19"}},
    {7, {"A_x01", "A_x02", "A_x03", "A_x04", "A_x05", "A_x06", "A_x07", "A_x08", "A_L09"}},
    {8, {"Z_x01"}},
    {9, {"UID_A", "UID_B", "UID_C", "UID_D", "UID_E", "UID_F"}},
    {10, {"R_x01", "R_x02", "R_x03", "R_x04", "R_x05", "R_x06", "R_x07", "R_x08"}},
    {11,
     {"H_x01", "H_x02", "H_x03", "H_x04", "H_x05", "H_x06", "H_x07", "H_x08", "H_x09", "H_x10"}},
};

// Values the operators' lists carry that differ from the place in the group.
struct FixedValue {
  const char* code;
  uint32_t value;
};
const FixedValue kFixedValues[] = {
    {"S_x28", 28},
    {"S_x29", 27},
    {"F_T27", 817},  // shown as F_T10
    {"F_x50", 832},
};

}  // namespace

void InitErrorCodeMap() {
  g_ErrorCodeMap.clear();
  for (const CodeGroup& group : kGroups) {
    uint32_t place = 0;
    for (const char* code : group.codes) {
      uint32_t value = group.number * 256 + place++;
      for (const FixedValue& fixed : kFixedValues) {
        if (std::string(fixed.code) == code) value = fixed.value;
      }
      g_ErrorCodeMap.emplace(code, value);  // never replaces an existing entry
    }
  }
}

std::string ErrorCodeNumberText(const std::string& code) {
  if (code.size() < 2 || code[1] != '_') return code;
  uint32_t value = 4095;
  auto it = g_ErrorCodeMap.find(code);
  if (it != g_ErrorCodeMap.end()) {
    value = it->second;
  } else {
    std::string shared = code;
    // The step letter is the third character; a two-character code has none to replace.
    if (shared.size() >= 3) {
      shared[2] = 'x';
      auto sharedIt = g_ErrorCodeMap.find(shared);
      if (sharedIt != g_ErrorCodeMap.end()) value = sharedIt->second;
    }
  }
  return Format("0x%03X", value);
}
