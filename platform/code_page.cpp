#include "platform/code_page.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Converts all of in; false on a sequence the source set lacks (or a bad set name). With
// substitute, characters the target lacks become '?'.
bool Convert(const char* to, const char* from, const std::string& in, std::string* out,
             bool substitute) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string result;
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[256];
  bool ok = true;
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof(buffer);
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    result.append(buffer, dst - buffer);
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (errno == EILSEQ && substitute) {
      // Skip one UTF-8 character of the source.
      result += '?';
      do {
        ++src;
        --srcLeft;
      } while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80);
      continue;
    }
    ok = false;  // EILSEQ or a truncated sequence (EINVAL)
    break;
  }
  if (ok) {
    char* dst = buffer;
    size_t dstLeft = sizeof(buffer);
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    result.append(buffer, dst - buffer);
  }
  iconv_close(cd);
  if (ok) *out = std::move(result);
  return ok;
}

std::string Latin1ToUtf8(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool EndsWithNoCase(const std::string& text, const char* tail) {
  size_t n = std::strlen(tail);
  if (text.size() < n) return false;
  return strncasecmp(text.c_str() + text.size() - n, tail, n) == 0;
}

}  // namespace

bool IsValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra;
    if (c < 0x80) {
      extra = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if ((c >> 4) == 0xE) {
      extra = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    if (i + extra >= s.size() && extra > 0) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    }
    i += extra + 1;
  }
  return true;
}

bool CodePageToUtf8(int codePage, const std::string& bytes, std::string* utf8) {
  const char* from = codePage == kCodePageGbk    ? "CP936"
                     : codePage == kCodePageBig5 ? "CP950"
                                                 : nullptr;
  if (!from) return false;
  return Convert("UTF-8", from, bytes, utf8, false);
}

std::string SystemTextToUtf8(const std::string& bytes, int codePage) {
  if (IsValidUtf8(bytes)) return bytes;
  std::string out;
  if (CodePageToUtf8(codePage, bytes, &out)) return out;
  return Latin1ToUtf8(bytes);
}

std::string CaptionFileText(const std::string& path, const std::string& bytes) {
  if (!EndsWithNoCase(path, "CHS.ini") || IsValidUtf8(bytes)) return bytes;
  std::string out;
  return CodePageToUtf8(kCodePageGbk, bytes, &out) ? out : bytes;
}

std::string TerminalCharset() {
  // The environment's locale, without changing the process's own.
  locale_t env = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (env == static_cast<locale_t>(nullptr)) return std::string();
  const char* set = nl_langinfo_l(CODESET, env);
  std::string name = set ? set : "";
  freelocale(env);
  return name;
}

std::string ConsoleText(const std::string& bytes) {
  std::string utf8 = SystemTextToUtf8(bytes);
  static const std::string set = TerminalCharset();
  // An unset or plain-ASCII locale gets UTF-8, which today's terminals show.
  if (set.empty() || strcasecmp(set.c_str(), "UTF-8") == 0 ||
      strcasecmp(set.c_str(), "ANSI_X3.4-1968") == 0) {
    return utf8;
  }
  std::string out;
  return Convert(set.c_str(), "UTF-8", utf8, &out, true) ? out : utf8;
}

}  // namespace platform
