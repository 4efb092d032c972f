#include "posix/output.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace posix {

HeldOutput *output = nullptr;

std::ptrdiff_t write_stdout(const char *p, std::size_t n, int &error) {
    const ssize_t w = ::write(STDOUT_FILENO, p, n);
    if (w > 0) return w;
    if (w < 0 && errno == EINTR) return HeldOutput::kTryAgain;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // Once: a signal that comes meanwhile is taken before the next try.
        pollfd q{STDOUT_FILENO, POLLOUT, 0};
        poll(&q, 1, -1);
        return HeldOutput::kTryAgain;
    }
    // The output is gone: nothing more can be shown.
    error = w < 0 ? errno : 0;
    return HeldOutput::kFailed;
}

std::ptrdiff_t write_stdout_if_room(const char *p, std::size_t n, int &) {
    // poll and write are async-signal-safe. At most one block, which a file, or a pipe with
    // room, takes whole.
    pollfd q{STDOUT_FILENO, POLLOUT, 0};
    if (poll(&q, 1, 0) != 1 || !(q.revents & POLLOUT)) return HeldOutput::kTryAgain;
    const ssize_t w = ::write(STDOUT_FILENO, p, n);
    return w > 0 ? w : HeldOutput::kTryAgain;
}

} // namespace posix
