// A pipe reached through a file path: it opens and reads like a file but refuses every seek.
#pragma once
#include <unistd.h>

#include <string>

namespace testsupport {

class PipePath {
 public:
  PipePath() {
    if (pipe(m_fds) != 0) m_fds[0] = m_fds[1] = -1;
  }
  ~PipePath() {
    for (int fd : m_fds) {
      if (fd >= 0) close(fd);
    }
  }
  PipePath(const PipePath&) = delete;
  PipePath& operator=(const PipePath&) = delete;

  // The read end's path; the write end stays open, so opening it does not wait.
  std::string path() const { return "/proc/self/fd/" + std::to_string(m_fds[0]); }

 private:
  int m_fds[2] = {-1, -1};
};

}  // namespace testsupport
