// The process-wide switches of the bad-block scan (defined in flash/bad_block_scan.cpp): the
// ScanBB flow and the later-bad result page set them for one pass, the next scan reads them.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

// Set: the scan turns automatic capacity and the later-bad limit per CE off, and the read-back
// form takes g_strLaterBadLimit at its first die and clears the flag; the ScanBB flow clears it
// after its scan. Atomic, since slots scan at once; one pass at a time is the users' part.
extern std::atomic<uint8_t> g_bScanWithoutAutoCapacity;
// The later-bad result page's limit text: a count, or a percentage ending in "%".
extern std::string g_strLaterBadLimit;
