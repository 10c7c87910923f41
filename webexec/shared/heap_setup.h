// Puts the request's heap on transparent huge pages where the kernel offers them, so that the
// few megabytes a request touches cost a handful of page faults instead of hundreds.
#pragma once

namespace webexec {

// Grows glibc's main heap once and marks its 2 MiB-aligned part MADV_HUGEPAGE; the part below
// the first aligned address is held by one block that is never freed, so that what the request
// allocates next starts on a huge page. Call once, early in main, after the mallopt settings
// (the heap must keep what it has). Where the kernel refuses, the heap stays as it was.
void placeHeapOnHugePages();

}  // namespace webexec
