// One pseudo-random generator per process, reseeded from the millisecond tick counter on every
// use, so draws made within one millisecond repeat (request uids follow the log run id).
#include "common/random.h"

#include <time.h>

#include <mutex>
#include <random>

namespace common {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The console's discovery thread logs too; the lock keeps the generator's state whole.
std::mutex& generatorLock() {
  static std::mutex lock;
  return lock;
}

std::mt19937& generator() {
  static std::mt19937 instance;
  return instance;
}

void reseedLocked() {
  // Like the 32-bit tick counter it stands in for: only the low 32 bits of the milliseconds.
  generator().seed(static_cast<std::uint32_t>(getTickCount()));
}

int drawLocked(int n) {
  std::uniform_int_distribution<int> range(0, n - 1);
  return range(generator());
}

}  // namespace

std::uint64_t getTickCount() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

void reseedFromTick() {
  std::lock_guard<std::mutex> hold(generatorLock());
  reseedLocked();
}

int drawRandom(int n) {
  if (n <= 0) return 0;
  std::lock_guard<std::mutex> hold(generatorLock());
  return drawLocked(n);
}

std::string getRandomStr(int length) {
  std::string text;
  if (length <= 0) return text;
  std::lock_guard<std::mutex> hold(generatorLock());
  reseedLocked();
  for (int i = 0; i < length; ++i) {
    try {
      text += kAlphabet[static_cast<std::size_t>(drawLocked(static_cast<int>(kAlphabet.size())))];
    } catch (...) {
      // A character that cannot be added is left out; the caller gets a shorter text.
    }
  }
  return text;
}

}  // namespace common
