// How a bar-code job asks the operator for the serial number of its slot's drive: the
// application installs the dialog that asks (the jobs cannot know the settings editors).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Asks for the scan of `slot`; true with the scanned text, false when the operator cancelled.
// Called on the job's thread while it holds the run lock; the asker shows its dialog on the UI
// thread and waits for it.
using BarCodeAsker = std::function<bool(uint32_t slot, std::string* scanned)>;
// An empty function removes the asker.
void SetBarCodeAsker(BarCodeAsker asker);
// False (nothing scanned) without an asker.
bool AskBarCode(uint32_t slot, std::string* scanned);
