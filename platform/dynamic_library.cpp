#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <cstring>

#include "platform/win_error.h"

namespace platform {

namespace {
thread_local std::string t_lastLoadError;

void KeepLoadError() {
  const char* text = dlerror();
  t_lastLoadError = text != nullptr ? text : "";
}

// A decorated export name "@Name$<argument codes>" cannot be an ELF symbol (the linker reads '@'
// as a version); a library built here exports the plain "Name" instead. Empty when undecorated.
std::string PlainName(const char* name) {
  if (name[0] != '@') return "";
  const char* dollar = std::strchr(name + 1, '$');
  if (dollar == nullptr || dollar == name + 1) return "";
  return std::string(name + 1, dollar);
}
}  // namespace

ModuleHandle LoadLibrary(const std::string& path) {
  if (path.empty()) {
    t_lastLoadError = "empty library path";
    SetLastError(kErrorModNotFound);
    return nullptr;
  }
  dlerror();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    KeepLoadError();
    SetLastError(kErrorModNotFound);
  }
  return module;
}

void* GetProcAddress(ModuleHandle module, const char* name) {
  if (module == nullptr) {
    SetLastError(kErrorInvalidHandle);
    return nullptr;
  }
  if (name == nullptr) {
    SetLastError(kErrorProcNotFound);
    return nullptr;
  }
  dlerror();
  void* address = dlsym(module, name);
  // A symbol may be null by right; only dlerror tells a failure apart.
  const char* error = dlerror();
  if (address == nullptr) {
    t_lastLoadError = error != nullptr ? error : "symbol is null";
    std::string plain = PlainName(name);
    if (!plain.empty()) {
      dlerror();
      address = dlsym(module, plain.c_str());
      if (address == nullptr) KeepLoadError();
    }
  }
  if (address == nullptr) SetLastError(kErrorProcNotFound);
  return address;
}

bool FreeLibrary(ModuleHandle module) {
  if (module == nullptr) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (dlclose(module) != 0) {
    KeepLoadError();
    SetLastError(kErrorGenFailure);
    return false;
  }
  return true;
}

std::string LastLoadErrorText() { return t_lastLoadError; }

}  // namespace platform
