#include "base/Memory.h"

#include <cstdlib>  // defines __GLIBC__ where it is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qe {

#if defined(__GLIBC__)
namespace {

// Fixed thresholds turn glibc's rising ones off: a picture's pixels stay mapped apart and go
// back to the system when freed. Set while the program starts: later, blocks already placed
// in the heap under a risen threshold keep its pages.
struct FixedThresholds {
    FixedThresholds() {
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
        mallopt(M_TRIM_THRESHOLD, 512 * 1024);
    }
};
const FixedThresholds fixedThresholds;

}  // namespace
#endif

void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace qe
