// The process's random generator, reseeded from the millisecond tick counter at every use.
#pragma once

#include <cstdint>
#include <string>

namespace common {

// Milliseconds since the system started (CLOCK_MONOTONIC).
std::uint64_t getTickCount();

// Reseeds the generator from the tick counter.
void reseedFromTick();

// A whole number from 0 to n - 1 (n > 0) from the generator as it stands.
int drawRandom(int n);

// `length` characters of A-Z a-z 0-9; empty for length <= 0.
std::string getRandomStr(int length);

}  // namespace common
