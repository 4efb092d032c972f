// The signals the console handles, as one list: the handlers hold all of them while one runs,
// and the key mode holds them while it changes, so neither sees the other half done.
#pragma once

#include <csignal>

namespace posix::signal_set {

inline constexpr int kHandled[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,
                                   SIGPIPE, SIGALRM, SIGTSTP, SIGCONT};

// The signals handled, as a set to hold them with.
inline sigset_t handled() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kHandled) sigaddset(&set, sig);
    return set;
}

} // namespace posix::signal_set
