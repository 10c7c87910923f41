// One pseudo-random generator per process, seeded at its first draw from the kernel's random
// source mixed with the process id and both clocks. It is never seeded again in that process, so
// draws made within one millisecond differ: a retry never carries the uid of an earlier try,
// whose reply (or proof) would otherwise open or count for it.
#include "common/random.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <mutex>
#include <random>
#include <string_view>
#include <vector>

namespace common {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

struct ProcessGenerator {
  std::mt19937_64 engine;
  pid_t seededIn = 0;  // the process that seeded it; 0 before the first draw
};

// The console's discovery thread logs too; the lock keeps the generator's state whole.
std::mutex& generatorLock() {
  static std::mutex lock;
  return lock;
}

ProcessGenerator& generator() {
  static ProcessGenerator instance;
  return instance;
}

void addSeedWords(std::vector<std::uint32_t>& words, std::uint64_t value) {
  words.push_back(static_cast<std::uint32_t>(value));
  words.push_back(static_cast<std::uint32_t>(value >> 32));
}

void seed(ProcessGenerator& process, pid_t pid) {
  std::vector<std::uint32_t> words(8, 0);
  // One call to the kernel's random source, without waiting. When it gives nothing (no entropy
  // yet at boot, a filter that refuses the call), the process id and the clocks below still
  // differ between processes and runs.
  const ssize_t got = ::getrandom(words.data(), words.size() * sizeof(std::uint32_t), GRND_NONBLOCK);
  if (got < 0) words.clear();
  timespec realTime{};
  timespec monotonic{};
  ::clock_gettime(CLOCK_REALTIME, &realTime);
  ::clock_gettime(CLOCK_MONOTONIC, &monotonic);
  addSeedWords(words, static_cast<std::uint64_t>(pid));
  addSeedWords(words, static_cast<std::uint64_t>(realTime.tv_sec));
  addSeedWords(words, static_cast<std::uint64_t>(realTime.tv_nsec));
  addSeedWords(words, static_cast<std::uint64_t>(monotonic.tv_sec));
  addSeedWords(words, static_cast<std::uint64_t>(monotonic.tv_nsec));
  std::seed_seq sequence(words.begin(), words.end());
  process.engine.seed(sequence);
  process.seededIn = pid;
}

// The generator of this process: a child made by fork() does not go on with its parent's
// sequence, it seeds its own.
std::mt19937_64& engineLocked() {
  ProcessGenerator& process = generator();
  const pid_t pid = ::getpid();
  if (process.seededIn != pid) seed(process, pid);
  return process.engine;
}

int draw(std::mt19937_64& engine, int n) {
  std::uniform_int_distribution<int> range(0, n - 1);
  return range(engine);
}

}  // namespace

std::uint64_t getTickCount() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

int drawRandom(int n) {
  if (n <= 0) return 0;
  std::lock_guard<std::mutex> hold(generatorLock());
  return draw(engineLocked(), n);
}

std::string getRandomStr(int length) {
  std::string text;
  if (length <= 0) return text;
  std::lock_guard<std::mutex> hold(generatorLock());
  std::mt19937_64& engine = engineLocked();
  for (int i = 0; i < length; ++i) {
    try {
      text += kAlphabet[static_cast<std::size_t>(draw(engine, static_cast<int>(kAlphabet.size())))];
    } catch (...) {
      // A character that cannot be added is left out; the caller gets a shorter text.
    }
  }
  return text;
}

}  // namespace common
