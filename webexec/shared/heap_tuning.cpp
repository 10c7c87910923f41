// glibc malloc settings for short-lived request processes.
#include "webexec/shared/heap_tuning.h"

#include <malloc.h>

namespace webexec {

void tuneHeapForOneRequest() {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);  // large blocks from the heap, not one mapping each
  mallopt(M_TRIM_THRESHOLD, 256 << 20);  // never give memory back mid-request
  mallopt(M_TOP_PAD, 8 << 20);           // grow in steps of 8 MiB
}

}  // namespace webexec
