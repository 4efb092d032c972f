// The signals the console handles, as one list: the handlers hold all of them while one runs,
// and the key mode holds them while it changes, so neither sees the other half done.
//
// Every signal whose default action ends the process and that comes from outside it, so that
// the output held is written on every such way out; and job control. Not the signals of a fault
// of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP): after one of
// those its state is not to be trusted with writing anything, and the sanitizers keep them.
//
// Those under #ifdef only some systems have: SIGPOLL and SIGPWR (Linux), SIGSTKFLT (Linux, not on
// MIPS, SPARC or Alpha), SIGLOST (Linux on SPARC), SIGEMT (Linux on MIPS, SPARC and Alpha; macOS
// and the BSDs). README.md, docs/linux.md and the manual page name every signal here
// (tests/docs/signals_named.py checks).
#pragma once

#include <csignal>

namespace posix::signal_set {

inline constexpr int kHandled[] = {SIGINT,    SIGQUIT, SIGTERM,   SIGHUP,  SIGPIPE, SIGALRM,
                                   SIGUSR1,   SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGPOLL
                                   SIGPOLL,
#endif
#ifdef SIGSTKFLT
                                   SIGSTKFLT,
#endif
#ifdef SIGPWR
                                   SIGPWR,
#endif
#ifdef SIGLOST
                                   SIGLOST,
#endif
#ifdef SIGEMT
                                   SIGEMT,
#endif
                                   SIGTSTP,   SIGCONT};

// The real-time signals, where the system has them: each ends the process by default. Their
// numbers are known only at run time.
inline int first_realtime() {
#ifdef SIGRTMIN
    return SIGRTMIN;
#else
    return 1;
#endif
}
inline int last_realtime() {
#ifdef SIGRTMAX
    return SIGRTMAX;
#else
    return 0;
#endif
}

// The signals handled, as a set to hold them with.
inline sigset_t handled() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kHandled) sigaddset(&set, sig);
    for (int sig = first_realtime(); sig <= last_realtime(); ++sig) sigaddset(&set, sig);
    return set;
}

} // namespace posix::signal_set
