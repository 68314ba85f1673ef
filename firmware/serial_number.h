// The serial-number engine's view of the production run's auto-run switch, which lives with the
// run's globals above the drive core: the run installs the source, until then (tools, tests
// without one) auto-run counts as off.
#pragma once
#include <functional>

// Whether the production page's auto-run is on now. Callable from any thread.
bool SerialAutoRunMode();
// An empty function removes the source.
void SetSerialAutoRunSource(std::function<bool()> source);
