#include "drive/path_globals.h"

std::string g_ParamIniPath = ".\\param.ini";
std::string g_ParamFDBIniPath = ".\\paramFDB.ini";
std::string g_CurrentFolder;
