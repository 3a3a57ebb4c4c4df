// CPU clocks for the benchmarks: a firmer figure than the wall clock on a
// machine shared with other work.
#pragma once

#include <time.h>

namespace bench {

inline double CpuMs(clockid_t clock) {
    timespec t = {};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The calling thread alone.
inline double ThreadCpuMs() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }

// Every thread of the process: the GL driver's rasteriser threads included.
inline double ProcessCpuMs() { return CpuMs(CLOCK_PROCESS_CPUTIME_ID); }

}  // namespace bench
