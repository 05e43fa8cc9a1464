// The Qt shell's termination signals: one that comes before the handler is in place waits and
// then ends the program in order, and a handler that cannot be set up says why.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <system_error>

#include "shells/qt/TerminationSignals.h"

namespace {

int argc = 1;
char name[] = "termination_signals_tests";
char* argv[] = {name, nullptr};

// Runs the event loop until `received` or ten seconds have passed.
bool receivedWithinDeadline(TerminationSignals& termination) {
    bool received = false;
    QObject::connect(&termination, &TerminationSignals::received, [&] {
        received = true;
        QCoreApplication::quit();
    });
    QTimer::singleShot(10000, &QCoreApplication::quit);
    QCoreApplication::exec();
    return received;
}

TEST(TerminationSignals, ASignalDuringStartUpWaitsForTheHandler) {
    QCoreApplication application(argc, argv);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        TerminationSignals::holdBack();
        // Without the hold this would end the test process here.
        ASSERT_EQ(raise(number), 0);
        TerminationSignals termination;
        EXPECT_TRUE(receivedWithinDeadline(termination));
    }
}

TEST(TerminationSignals, NoChannelToTheUiThreadIsReported) {
    QCoreApplication application(argc, argv);
    // No descriptor left to open: the lowest free one becomes the limit.
    const int lowestFree = dup(STDERR_FILENO);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &previous), 0);
    const rlimit none{static_cast<rlim_t>(lowestFree), previous.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    std::string message;
    try {
        TerminationSignals termination;
    } catch (const std::system_error& error) {
        message = error.what();
    }
    setrlimit(RLIMIT_NOFILE, &previous);
    EXPECT_EQ(message, "Cannot watch for termination signals: Too many open files");
}

}  // namespace
