#!/usr/bin/env bash
# Start-up cost: wall time and peak resident size of one equation piped into the program, from
# start to exit, against a do-nothing static C program built here as the floor. Prints medians of
# many runs; the goals (within 1.5x of the floor's time, under 2 MiB resident) are reported, not
# enforced: times depend on the machine.
#
#   scripts/startup.sh PROGRAM [RUNS]     (RUNS: 300 unless given)
#
# Each run is timed by a small launcher built here: it forks, starts a new session (no
# controlling terminal), feeds the input through a pipe, execs the program with output to
# /dev/null and waits for it with wait4(), whose ru_maxrss is the peak resident size that GNU
# time reports; the clock runs from the fork to the end of the wait. Floor and program runs
# alternate, so a change in the machine's load touches both alike.
set -euo pipefail
prog=$(realpath "$1")
runs=${2:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'int main(void) { return 0; }\n' >"$work/floor.c"
gcc -O2 -static -o "$work/floor" "$work/floor.c"

cat >"$work/launch.c" <<'C'
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const char input[] = "1\n-3\n2\n";

/* One run: microseconds from fork to reaped child; *kib gets the child's peak RSS. */
static double run(const char *prog, long *kib) {
    int p[2];
    if (pipe(p) != 0) {
        perror("startup: pipe");
        exit(1);
    }
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid;
    /* A loaded machine may refuse a fork for a moment. */
    for (int tries = 0; (pid = fork()) < 0 && errno == EAGAIN && tries < 100; ++tries) {
        const struct timespec pause = {0, 10000000};
        nanosleep(&pause, NULL);
    }
    if (pid < 0) {
        perror("startup: fork");
        exit(1);
    }
    if (pid == 0) {
        setsid();
        int null = open("/dev/null", O_WRONLY);
        dup2(p[0], 0);
        dup2(null, 1);
        close(p[0]);
        close(p[1]);
        execl(prog, prog, (char *)NULL);
        fprintf(stderr, "startup: cannot start %s: %s\n", prog, strerror(errno));
        _exit(127);
    }
    close(p[0]);
    /* A program that has gone without reading shows in its status, not as a SIGPIPE here. */
    if (write(p[1], input, sizeof input - 1) < 0 && errno != EPIPE) {
        perror("startup: write");
        exit(1);
    }
    close(p[1]);
    int status;
    struct rusage ru;
    if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "startup: %s did not exit with status 0 (wait status %#x)\n", prog, status);
        exit(1);
    }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    *kib = ru.ru_maxrss;
    return (t1.tv_sec - t0.tv_sec) * 1e6 + (t1.tv_nsec - t0.tv_nsec) / 1e3;
}

static int by_double(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

int main(int argc, char **argv) {
    (void)argc;
    signal(SIGPIPE, SIG_IGN);
    int n = atoi(argv[1]);
    double *t[2] = {calloc(n, sizeof(double)), calloc(n, sizeof(double))};
    double *m[2] = {calloc(n, sizeof(double)), calloc(n, sizeof(double))};
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 2; ++k) {
            long kib;
            t[k][i] = run(argv[2 + k], &kib);
            m[k][i] = kib;
        }
    for (int k = 0; k < 2; ++k) {
        qsort(t[k], n, sizeof(double), by_double);
        qsort(m[k], n, sizeof(double), by_double);
        printf("%.0f %.0f\n", t[k][n / 2], m[k][n / 2]);
    }
    return 0;
}
C
gcc -O2 -o "$work/launch" "$work/launch.c"

"$work/launch" "$runs" "$work/floor" "$prog" >"$work/medians" ||
  { echo "startup: the runs of $prog did not all end well"; exit 1; }
{ read -r floor_us floor_kib; read -r prog_us prog_kib; } <"$work/medians"
ratio=$(awk -v a="$prog_us" -v b="$floor_us" 'BEGIN { printf "%.2f", a / b }')
echo "floor (static C, does nothing): median ${floor_us} us, peak RSS ${floor_kib} KiB"
echo "secondogrado, one piped equation: median ${prog_us} us, peak RSS ${prog_kib} KiB"
echo "time ${ratio}x the floor (goal: at most 1.50x); peak RSS ${prog_kib} KiB (goal: under 2048 KiB)"
