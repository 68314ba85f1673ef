#include "ui/desktop_opener.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/format.h"
#include "ui/backend.h"

extern char** environ;

namespace ui {

namespace {

// "" for exit status 0; how the program ended otherwise.
std::string EndOf(int status) {
  if (WIFEXITED(status)) {
    int code = WEXITSTATUS(status);
    return code == 0 ? "" : platform::Format("ended with exit status %d", code);
  }
  if (WIFSIGNALED(status)) return platform::Format("was ended by signal %d", WTERMSIG(status));
  return "";
}

}  // namespace

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    std::string file = (folder.empty() ? std::string(".") : folder) + "/" + name;
    struct stat st;
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0) {
      return file;
    }
    start = end + 1;
  }
  return "";
}

bool StartProgram(const std::string& program, const std::string& argument,
                  std::function<void(const std::string& failure)> ended, std::string* error) {
  // An argument vector, never a command line: the argument cannot change what runs.
  std::string arg0 = program, arg1 = argument;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  // The child gets no handle of the station but the standard three (a report or a drive left
  // open in a long-lived viewer).
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (error) *error = std::strerror(rc);
    return false;
  }
  // The program may run as long as it likes (an opener that shows the file itself): only this
  // thread waits for it, and it also reaps it.
  std::thread([pid, ended = std::move(ended)] {
    int status = 0;
    pid_t got;
    do {
      got = waitpid(pid, &status, 0);
    } while (got == -1 && errno == EINTR);
    // Without a status (the child was reaped elsewhere) nothing is known to have failed.
    std::string failure = got == pid ? EndOf(status) : "";
    if (ended) Post([ended, failure] { ended(failure); });
  }).detach();
  return true;
}

bool OpenOnDesktop(const std::string& hostPath, std::string* error) {
  // A missing opener would only fail in the child: look for it first.
  std::string opener = FindProgram(kDesktopOpener);
  std::string head = "Cannot open " + hostPath + ": ";
  if (opener.empty()) {
    *error = head + "no program to open it is installed (" + kDesktopOpener + " was not found).";
    return false;
  }
  auto ended = [head, opener](const std::string& failure) {
    if (!failure.empty()) ShowOpenFailure(head + opener + " " + failure + ".");
  };
  if (StartProgram(opener, hostPath, ended, nullptr)) return true;
  *error = head + opener + " could not be started.";
  return false;
}

void ShowOpenFailure(const std::string& text) {
  MessageBox(nullptr, text, AppTitle(), kMbOk | kMbIconError);
}

}  // namespace ui
