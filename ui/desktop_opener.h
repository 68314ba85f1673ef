// The desktop's opener run on a host path without holding the UI thread: a thread of its own
// waits for the program and tells the operator, on the UI thread, when it ended in failure.
#pragma once
#include <functional>
#include <string>

namespace ui {

inline constexpr const char* kDesktopOpener = "xdg-open";

// The executable file of that name in a folder of PATH (the system's folders without one), or "".
std::string FindProgram(const std::string& name);

// Starts program with the one argument and returns at once. A waiting thread collects its end;
// ended then runs on the UI thread with "" for exit status 0, else how it ended ("ended with exit
// status 4"). False with *error when it could not be started.
bool StartProgram(const std::string& program, const std::string& argument,
                  std::function<void(const std::string& failure)> ended, std::string* error);

// Hands hostPath to the desktop's opener. False with what the operator is told when no opener
// could be started; an opener that ends in failure is told later in the same box.
bool OpenOnDesktop(const std::string& hostPath, std::string* error);

// The box that tells the operator that something could not be opened.
void ShowOpenFailure(const std::string& text);

}  // namespace ui
