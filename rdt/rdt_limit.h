// The bad-block limit the RDT result page hands to the next RDT judgement: a count, or a
// percentage ending in "%". The page sets it on its own thread; the judgement, on a job thread,
// takes it once.
#pragma once
#include <string>

// Sets (or, with set false, withdraws) the limit for the next judgement.
void SetRDTResultBBLimit(bool set, const std::string& text);
// True when a limit was set; then *text receives it and the limit is cleared, in one step.
bool TakeRDTResultBBLimit(std::string* text);
