/*
 * Uses a self-pipe: the handler writes one byte to a socket pair, and a QSocketNotifier on the UI
 * thread reads it and emits received. The pair is a file-level static shared by every instance.
 */
#include "shells/qt/TerminationSignals.h"
#include "messages/Messages.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <system_error>

namespace {
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here; the UI thread reads the other end.
    [[maybe_unused]] ssize_t ignored = write(signalPipe[1], &byte, 1);
}

sigset_t terminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, number);
    return set;
}

// Unblocks the signals when it goes, whether the constructor succeeds or throws.
struct LetThrough {
    ~LetThrough() {
        const sigset_t set = terminationSignals();
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
};
}  // namespace

void TerminationSignals::holdBack() {
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // Declared first, so its destructor runs after the handlers are installed or after the throw.
    const LetThrough letThrough;
    // Made before the handler is installed, so the handler never writes to -1.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        throw std::system_error(errno, std::generic_category(), Messages::kCannotWatchTermination);
    }
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte;
        [[maybe_unused]] ssize_t ignored = read(signalPipe[0], &byte, 1);
        emit received();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupts instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}
