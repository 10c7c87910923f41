// Puts a request's heap on transparent huge pages where the kernel offers them, so that the
// few megabytes a large request touches cost a handful of page faults instead of hundreds.
#pragma once

#include <cstddef>

namespace webexec {

// Lets prepareHeapFor act in this process. Only a process that lives for one request calls it:
// the heap it prepares is never given back.
void allowHugePageHeap();

// Called before a request copies a text of `bytes` several times over (a session file, a question
// set). When the text is large, glibc's main heap grows once and its 2 MiB-aligned part is marked
// MADV_HUGEPAGE; the part below the first aligned address is held by one block that is never
// freed, so that what the request allocates next starts on a huge page. A small text leaves the
// heap alone: zeroing one huge page costs more than the few small pages it touches. Acts at most
// once, and only after allowHugePageHeap and the mallopt settings (the heap must keep what it has).
// Where the kernel refuses, the heap stays as it was.
void prepareHeapFor(std::size_t bytes);

}  // namespace webexec
