// Paths every run reads. The production page sets g_CurrentFolder at start-up.
#pragma once
#include <string>

extern std::string g_ParamIniPath;     // ".\param.ini"
extern std::string g_ParamFDBIniPath;  // ".\paramFDB.ini"
// The program's current folder with a trailing backslash.
extern std::string g_CurrentFolder;
