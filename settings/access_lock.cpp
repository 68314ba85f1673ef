#include "settings/access_lock.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "platform/file_ops.h"
#include "ui/backend.h"

namespace settings {

// PBKDF2-HMAC-SHA-256 of "5821", 1000 iterations.
const char* const kDefaultAccessCodeHash =
    "pbkdf2-sha256$1000$7a6e2d73746174696f6e2d73616c7421$"
    "c3dc67fcc0366627f4bccea4310169568508324f37be2cd39cfc63563152ba16";

namespace {

constexpr const char* kPrefix = "pbkdf2-sha256$";

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  size_t begin = 0;
  for (size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, begin)) {
    out.push_back(text.substr(begin, at - begin));
    begin = at + 1;
  }
  out.push_back(text.substr(begin));
  return out;
}

bool FromHex(const std::string& hex, std::vector<unsigned char>* out) {
  if (hex.empty() || hex.size() % 2 != 0) return false;
  out->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    if (!std::isxdigit(static_cast<unsigned char>(hex[i])) ||
        !std::isxdigit(static_cast<unsigned char>(hex[i + 1]))) {
      return false;
    }
    out->push_back(static_cast<unsigned char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
  }
  return true;
}

int ShowBox(ui::Window* owner, const char* text) {
  return ui::MessageBox(owner, text, ui::AppTitle(), ui::kMbOk);
}

}  // namespace

bool IsHashedCode(const std::string& stored) { return stored.rfind(kPrefix, 0) == 0; }

bool MatchesHashedCode(const std::string& stored, const std::string& code) {
  if (!IsHashedCode(stored)) return false;
  std::vector<std::string> f = Split(stored.substr(std::string(kPrefix).size()), '$');
  if (f.size() != 3 || f[0].empty() || f[0].size() > 8) return false;
  for (char c : f[0]) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  int iterations = std::atoi(f[0].c_str());
  std::vector<unsigned char> salt, key;
  if (iterations < 1 || iterations > kMaxHashIterations || !FromHex(f[1], &salt) ||
      !FromHex(f[2], &key) || key.size() != 32) {
    return false;
  }
  unsigned char derived[32];
  if (PKCS5_PBKDF2_HMAC(code.data(), static_cast<int>(code.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(), sizeof(derived),
                        derived) != 1) {
    return false;
  }
  bool same = CRYPTO_memcmp(derived, key.data(), sizeof(derived)) == 0;
  OPENSSL_cleanse(derived, sizeof(derived));
  return same;
}

bool ReadPasswordCfg(uint8_t record[9]) {
  for (int i = 0; i < 9; ++i) record[i] = 0;
  platform::UniqueFile file(platform::OpenFile(kPasswordCfgPath, "rb"));
  if (!file) return false;
  std::string raw;
  char buffer[64];
  size_t n;
  while (raw.size() < 4096 && (n = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) {
    raw.append(buffer, n);
  }
  // What a text-mode read delivers: CR LF becomes LF, 0x1A ends the data.
  std::string text;
  for (size_t i = 0; i < raw.size() && text.size() < 9; ++i) {
    if (raw[i] == 0x1A) break;
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text += raw[i];
  }
  for (size_t i = 0; i < text.size(); ++i) record[i] = static_cast<uint8_t>(text[i]);
  return true;
}

CPasswordDlg::CPasswordDlg(ui::Window* /*parent*/)
    : ui::Dialog(
          {{kIdCode,
            ui::ControlKind::kEdit,
            "",
            {10, 10, 160, 22},
            ui::kStylePassword | ui::kStyleDigits},
           {ui::kIdOk, ui::ControlKind::kButton, "OK", {180, 10, 60, 22}, ui::kStyleDefaultButton}},
          "PassWord") {}

void CPasswordDlg::OnOK() {
  // A hashed value is read whole; a clear code is its first 9 characters, trimmed.
  std::string whole = driveini::ReadText(kRUZeriSettingPath, "OP Setting", "INIPassword", "", 512);
  std::string stored = driveini::Trim(whole);
  if (!IsHashedCode(stored)) stored = driveini::Trim(whole.substr(0, 9));
  std::string typed = GetDlgItemText(kIdCode);
  bool ok = IsHashedCode(stored) ? MatchesHashedCode(stored, typed) : typed == stored;
  m_nResult = ok ? kAccessAccepted : kAccessWrong;
  EndDialog(ui::kIdOk);
}

void CPasswordDlg::OnClose() {
  m_nResult = kAccessLeft;
  EndDialog(ui::kIdCancel);
}

void CPasswordDlg::OnCancel() { OnClose(); }

CPasswordCfgDlg::CPasswordCfgDlg(ui::Window* /*parent*/)
    : ui::Dialog(
          {{kIdCode, ui::ControlKind::kEdit, "", {10, 10, 160, 22}, ui::kStylePassword},
           {ui::kIdOk, ui::ControlKind::kButton, "OK", {180, 10, 60, 22}, ui::kStyleDefaultButton}},
          "PassWord") {}

bool CPasswordCfgDlg::OnInitDialog() {
  if (ui::Control* edit = GetDlgItem(kIdCode)) edit->SetLimitText(5);
  return true;
}

void CPasswordCfgDlg::OnOK() {
  std::string typed = GetDlgItemText(kIdCode);
  uint8_t typed4[4] = {};
  for (size_t i = 0; i < 4 && i < typed.size(); ++i) typed4[i] = static_cast<uint8_t>(typed[i]);
  uint8_t record[9];
  bool ok = true;
  if (ReadPasswordCfg(record)) {
    for (int i = 0; i < 4 && ok; ++i) {
      if (typed4[i] > 0x7F || typed4[i] != record[1 + 2 * i]) ok = false;
    }
  } else {
    std::string stored =
        driveini::ReadTrimmed(kRUZeriSettingPath, "OP Setting", "AccessCodeDefault", "", 512);
    if (stored.empty()) stored = kDefaultAccessCodeHash;
    std::string code;
    for (int i = 0; i < 4 && typed4[i] != 0; ++i) {
      code += static_cast<char>(std::toupper(typed4[i]));
    }
    ok = MatchesHashedCode(stored, code);
  }
  m_nResult = ok ? kAccessAccepted : kAccessWrong;
  EndDialog(ui::kIdOk);
}

void CPasswordCfgDlg::OnClose() {
  m_nResult = kAccessLeft;
  EndDialog(ui::kIdCancel);
}

void CPasswordCfgDlg::OnCancel() { OnClose(); }

bool IsIniFileLocked() {
  return driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "LockIniFile", "", 255) == "1";
}

bool BeginProtectedEdit(ui::Window* owner, bool checkLockFlag) {
  if (checkLockFlag && IsIniFileLocked()) {
    ShowBox(owner, "INI is Locked!!");
    return false;
  }
  {
    platform::UniqueFile probe(platform::OpenFile(kPasswordCfgPath, "rb"));
    if (!probe) return true;
  }
  CPasswordCfgDlg dialog(owner);
  dialog.DoModal(owner);
  if (dialog.m_nResult == kAccessWrong) ShowBox(owner, "Fail");
  return dialog.m_nResult == kAccessAccepted;
}

}  // namespace settings
