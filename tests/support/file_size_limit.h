// A full disk for one scope: files of this process cannot grow beyond `bytes` (a write past it
// fails part way with EFBIG, whose signal is ignored meanwhile). Affects every thread.
#pragma once
#include <signal.h>
#include <sys/resource.h>

namespace testsupport {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    m_saved.rlim_cur = m_saved.rlim_max = RLIM_INFINITY;
    getrlimit(RLIMIT_FSIZE, &m_saved);
    m_previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = m_saved;
    small.rlim_cur = bytes;
    m_set = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_saved);
    signal(SIGXFSZ, m_previous);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool IsSet() const { return m_set; }

 private:
  struct rlimit m_saved {};
  sighandler_t m_previous = SIG_DFL;
  bool m_set = false;
};

}  // namespace testsupport
