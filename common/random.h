// The process's random generator: seeded once per process, so that every draw of a process, and
// every request uid made from them, is new, however close together the draws come.
#pragma once

#include <cstdint>
#include <string>

namespace common {

// Milliseconds since the system started (CLOCK_MONOTONIC).
std::uint64_t getTickCount();

// A whole number from 0 to n - 1 (n > 0) with equal chances; 0 for n <= 0.
int drawRandom(int n);

// `length` characters of A-Z a-z 0-9; empty for length <= 0.
std::string getRandomStr(int length);

}  // namespace common
