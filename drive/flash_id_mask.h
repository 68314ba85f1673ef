// The flash-ID mask text that the flash-ID comparisons apply: the text of the production page's
// mask box. The page installs a provider that reads its box; until then (tools, tests) the text
// is FlhIDMask of section Options of paramFDB.ini, default "FF036F000F3200".
#pragma once
#include <functional>
#include <string>

std::string GetMainPageFlashIdMaskText();
// An empty function removes the provider. Callable from any thread.
void SetMainPageFlashIdMaskProvider(std::function<std::string()> provider);
