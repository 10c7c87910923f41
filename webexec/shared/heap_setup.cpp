// Main heap on transparent huge pages for one-request processes.
#include "webexec/shared/heap_setup.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace webexec {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
constexpr std::uintptr_t kSmallPage = 4096;
// What the heap grows by at once. Only the huge pages that are touched cost memory; an
// identity step of a large question set touches about 2 MiB.
constexpr std::size_t kArenaBytes = std::size_t{16} << 20;
// Below this a request's copies fit in a few dozen small pages: cheaper than one huge page.
constexpr std::size_t kLargeTextBytes = std::size_t{64} << 10;

bool allowed = false;
bool prepared = false;

// Only these calls' effect on the heap matters, and the compiler drops an allocation whose
// block is never used: the empty asm statements tell it that the pointer escapes.
void* allocate(std::size_t bytes) {
  void* block = std::malloc(bytes);
  asm volatile("" : : "r"(block) : "memory");
  return block;
}

void release(void* block) {
  asm volatile("" : : "r"(block) : "memory");
  std::free(block);
}

std::uintptr_t roundUp(std::uintptr_t value) { return (value + kHugePage - 1) & ~(kHugePage - 1); }
std::uintptr_t roundDown(std::uintptr_t value) { return value & ~(kHugePage - 1); }

void placeHeapOnHugePages() {
  void* before = sbrk(0);
  if (before == reinterpret_cast<void*>(-1)) return;
  // malloc writes only chunk headers: the block's own below `start`, and the new top's 16 MiB
  // further on, far past what a request uses; neither puts a small page where the request's
  // allocations will go.
  void* grow = allocate(kArenaBytes);
  if (grow == nullptr) return;
  const std::uintptr_t start = roundUp(reinterpret_cast<std::uintptr_t>(before) + kSmallPage);
  const std::uintptr_t end = roundDown(reinterpret_cast<std::uintptr_t>(sbrk(0)));
  const bool grewHere = reinterpret_cast<std::uintptr_t>(grow) < start;
  if (end <= start || !grewHere || madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) != 0) {
    release(grow);
    return;  // no huge pages here: nothing else changes
  }
  release(grow);
  // Hold the rest of the small-page part below `start`, so that the heap's top begins close to
  // the first huge page. The block's own bytes are never touched, so it costs no faults.
  const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(grow);
  if (start - top > 64) allocate(start - top - 64);
}

}  // namespace

void allowHugePageHeap() { allowed = true; }

void prepareHeapFor(std::size_t bytes) {
  if (!allowed || prepared || bytes < kLargeTextBytes) return;
  prepared = true;
  placeHeapOnHugePages();
}

}  // namespace webexec
