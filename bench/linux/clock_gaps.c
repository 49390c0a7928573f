// How often this machine stops a running thread, seen from inside: one
// thread reads CLOCK_MONOTONIC in a tight loop for a while and notes every
// gap between two readings longer than a millisecond. On a machine of its
// own the loop sees none; where other processes or the host of a virtual
// machine take the core away, each gap is time in which no timer of any
// program here could have fired on time. The benchmark prints it beside its
// figures, so that a reader can tell the machine's stalls from a program's.
//
//   clock_gaps [SECONDS]     (default 10)
//
// Prints one line of key=value pairs: seconds, gaps over 1, 5 and 20 ms,
// the longest gap and the time lost in gaps over 1 ms, in milliseconds.

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double NowMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? atof(argv[1]) : 10.0;
    const double start = NowMs();
    double last = start, longest = 0, lost = 0;
    long over1 = 0, over5 = 0, over20 = 0;
    while (last - start < seconds * 1e3) {
        const double now = NowMs();
        const double gap = now - last;
        if (gap > 1) {
            ++over1;
            lost += gap;
        }
        if (gap > 5) ++over5;
        if (gap > 20) ++over20;
        if (gap > longest) longest = gap;
        last = now;
    }
    printf("seconds=%.1f gaps_over_1ms=%ld gaps_over_5ms=%ld gaps_over_20ms=%ld longest_ms=%.1f lost_ms=%.0f\n",
           seconds, over1, over5, over20, longest, lost);
    return 0;
}
