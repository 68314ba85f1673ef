// Loading a shared library at run time and finding its functions by name.
//
// The path is a host path: callers holding a Windows-style path map it first. A path with a '/'
// is taken as it is (relative to the working folder); a bare name is searched for as the system
// searches for libraries.
#pragma once
#include <string>

namespace platform {

// Opaque; null means "no library".
using ModuleHandle = void*;

// Null on failure: kErrorModNotFound, with the system's reason in LastLoadErrorText().
ModuleHandle LoadLibrary(const std::string& path);
// Null on failure: kErrorProcNotFound (kErrorInvalidHandle for a null module). A decorated name
// "@Name$..." that is not found is looked up as the plain "Name", which is what a library built
// on this system can export.
void* GetProcAddress(ModuleHandle module, const char* name);
// False for a null module or when the system refuses.
bool FreeLibrary(ModuleHandle module);

// The system's text for the calling thread's last failed LoadLibrary or GetProcAddress.
std::string LastLoadErrorText();

// GetProcAddress as a typed function pointer: auto* f = GetProcAddressAs<int (*)(int)>(m, "f").
template <typename Function>
Function GetProcAddressAs(ModuleHandle module, const char* name) {
  return reinterpret_cast<Function>(GetProcAddress(module, name));
}

}  // namespace platform
