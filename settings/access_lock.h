// The settings access lock: the two access-code dialogs (both captioned "PassWord"), the lock
// flag LockIniFile and the protocol every editor follows before it lets settings be edited.
//
// Stored codes may be kept as "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>" (PBKDF2 with
// HMAC-SHA-256, 32-byte key), so that no code stands in the clear in a file. INIPassword may
// also hold a clear code (its first 9 characters, as typed). When Password.cfg cannot be opened
// the code of dialog 279 is AccessCodeDefault of "OP Setting", in the hashed form (the typed
// characters upper-cased first, as that comparison ignores case). No code is ever written to a
// message box, the debugger output, a report or a log.
//
// UI thread only.
#pragma once
#include <string>
#include <vector>

#include "ui/sheet.h"

namespace settings {

constexpr const char* kPasswordCfgPath = ".\\Configuration\\System\\Password.cfg";
// The hashed default of the code of dialog 279 when AccessCodeDefault is not set.
extern const char* const kDefaultAccessCodeHash;

// Results of both dialogs.
enum AccessResult : int { kAccessAccepted = 0, kAccessWrong = 1, kAccessLeft = 2 };

// The most iterations a stored code may ask for: a check stays in milliseconds on the window's
// thread. More count as malformed.
constexpr int kMaxHashIterations = 10000;

// True when `code` matches a stored "pbkdf2-sha256$..." value; false for any malformed value.
bool MatchesHashedCode(const std::string& stored, const std::string& code);
// True when the stored value has the hashed form (whatever its fields hold).
bool IsHashedCode(const std::string& stored);

// Password.cfg read as a text-mode read reads it: CR LF as one LF, 0x1A ends the data, at most 9
// bytes, missing bytes zero. False when the file cannot be opened.
bool ReadPasswordCfg(uint8_t record[9]);

// Dialog 145: the code of INIPassword; digits only, no length limit.
class CPasswordDlg : public ui::Dialog {
 public:
  static constexpr int kIdCode = 1215;
  explicit CPasswordDlg(ui::Window* parent = nullptr);
  void OnOK() override;
  void OnClose() override;
  void OnCancel() override;
  int m_nResult = kAccessLeft;
};

// Dialog 279: the four-character code of Password.cfg; at most 5 characters typed.
class CPasswordCfgDlg : public ui::Dialog {
 public:
  static constexpr int kIdCode = 1215;
  explicit CPasswordCfgDlg(ui::Window* parent = nullptr);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnClose() override;
  void OnCancel() override;
  int m_nResult = kAccessLeft;
};

// LockIniFile of RUZeriSetting.ini is exactly "1" once trimmed.
bool IsIniFileLocked();

// The editors' protocol: with checkLockFlag, a locked file shows "INI is Locked!!" and refuses;
// without Password.cfg editing starts at once; otherwise dialog 279 decides ("Fail" on a wrong
// code, nothing on leaving it). True when editing may start.
bool BeginProtectedEdit(ui::Window* owner, bool checkLockFlag);

}  // namespace settings
