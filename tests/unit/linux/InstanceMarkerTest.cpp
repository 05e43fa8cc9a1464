// The single-instance marker between processes: each probe is a separate process that takes the
// marker the way the program does, on an X server of the test's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

// An X server of the test's own, which dies with the test process. Started by the test itself, so
// that a missing Xvfb fails the test instead of skipping it.
class XServer {
public:
    XServer() {
        int number[2];
        if (pipe2(number, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        const std::string fd = std::to_string(number[1]);
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            fcntl(number[1], F_SETFD, 0);
            // Without -noreset the server resets whenever its last client leaves, and refuses
            // the next probe meanwhile.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(number[1]);
        pollfd ready{number[0], POLLIN, 0};
        char c;
        while (poll(&ready, 1, 20000) == 1 && read(number[0], &c, 1) == 1 && c != '\n') {
            number_ += c;
        }
        close(number[0]);
    }
    ~XServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool started() const { return !number_.empty(); }
    // The display number, e.g. "7".
    const std::string& number() const { return number_; }

private:
    pid_t pid_ = -1;
    std::string number_;
};

// Environment variables to set for a probe; one without a value is removed.
using Environment = std::map<std::string, std::optional<std::string>>;

// What a probe does besides taking the marker once: hold it until the test lets go, become
// another user first, or wait for go() before taking it.
enum ProbeOption { kHold = 1, kStranger = 2, kWait = 4 };

class Probe {
public:
    Probe(const Environment& changes, int options) {
        std::vector<std::string> variables;
        for (char** v = environ; *v; ++v) {
            const std::string variable = *v;
            if (changes.count(variable.substr(0, variable.find('='))) == 0) {
                variables.push_back(variable);
            }
        }
        for (const auto& [name, value] : changes) {
            if (value) variables.push_back(name + "=" + *value);
        }
        std::vector<char*> envp;
        for (auto& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        char program[] = INSTANCE_MARKER_PROBE;
        char holdArgument[] = "hold";
        char strangerArgument[] = "stranger";
        char waitArgument[] = "wait";
        std::vector<char*> argv{program};
        if (options & kHold) argv.push_back(holdArgument);
        if (options & kStranger) argv.push_back(strangerArgument);
        if (options & kWait) argv.push_back(waitArgument);
        argv.push_back(nullptr);

        int input[2], output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            execve(program, argv.data(), envp.data());
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        toProbe_ = input[1];
        fromProbe_ = output[0];
    }
    ~Probe() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (toProbe_ >= 0) close(toProbe_);
        close(fromProbe_);
    }

    // Lets a waiting probe take the marker.
    void go() {
        if (write(toProbe_, "g", 1) != 1) throw std::runtime_error("write");
    }
    // The probe's outcome; empty if it said nothing within ten seconds.
    std::string outcome() { return line(); }
    // After a failure: the text for the user, "\\n" for each line break.
    std::string failureText() { return line(); }
    std::string line() {
        std::string line;
        pollfd ready{fromProbe_, POLLIN, 0};
        char c;
        while (poll(&ready, 1, 10000) == 1 && read(fromProbe_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    // Lets a holding probe end on its own, and waits for it.
    void end() {
        close(toProbe_);
        toProbe_ = -1;
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    void killHard() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int toProbe_ = -1;
    int fromProbe_ = -1;
};

class InstanceMarker : public testing::Test {
protected:
    XServer server;
    std::string display = ":" + server.number();
    void SetUp() override { ASSERT_TRUE(server.started()) << "Xvfb did not start"; }

    static Environment on(const std::string& display) { return {{"DISPLAY", display}}; }
    static std::string once(const std::string& display) { return Probe(on(display), 0).outcome(); }
};

TEST_F(InstanceMarker, SecondInstanceIsRefusedUntilTheFirstHasEnded) {
    Probe first(on(display), kHold);
    ASSERT_EQ(first.outcome(), "Created");
    EXPECT_EQ(once(display), "AlreadyExists");
    EXPECT_EQ(once(display), "AlreadyExists");
    first.end();
    EXPECT_EQ(once(display), "Created");
}

// The server gives the marker up with the connection, however the process ends.
TEST_F(InstanceMarker, KilledInstanceLeavesNoMarkerBehind) {
    Probe first(on(display), kHold);
    ASSERT_EQ(first.outcome(), "Created");
    first.killHard();
    Probe next(on(display), kHold);
    EXPECT_EQ(next.outcome(), "Created");
}

// Every name that reaches one X server is one session, and another server is another. (Its TCP
// names are in the end-to-end test, which has a network of its own.)
TEST_F(InstanceMarker, EveryNameOfOneServerIsOneSession) {
    const std::string& n = server.number();
    Probe first(on(display), kHold);
    ASSERT_EQ(first.outcome(), "Created");
    for (const std::string& name :
         {":" + n, ":" + n + ".0", "unix:" + n, "unix:" + n + ".0", "unix/:" + n, ":0" + n}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(once(name), "AlreadyExists");
    }

    XServer other;
    ASSERT_TRUE(other.started()) << "the second Xvfb did not start";
    Probe onOther(on(":" + other.number()), kHold);
    EXPECT_EQ(onOther.outcome(), "Created");
    EXPECT_EQ(once(":" + other.number()), "AlreadyExists");
}

// Two users of one X server each run an instance of their own.
TEST_F(InstanceMarker, AnotherUserOnTheSameServerIsAnotherSession) {
    Probe first(on(display), kHold);
    ASSERT_EQ(first.outcome(), "Created");
    Probe stranger(on(display), kHold | kStranger);
    EXPECT_EQ(stranger.outcome(), "Created");
    EXPECT_EQ(Probe(on(display), kStranger).outcome(), "AlreadyExists");
}

// Instances started at one moment: exactly one runs, and the others are refused rather than
// failing or running too.
TEST_F(InstanceMarker, OfInstancesStartedTogetherOneRuns) {
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::unique_ptr<Probe>> probes;
        for (int i = 0; i < 6; ++i) {
            probes.push_back(std::make_unique<Probe>(on(display), kHold | kWait));
        }
        for (auto& probe : probes) probe->go();
        std::map<std::string, int> outcomes;
        for (auto& probe : probes) ++outcomes[probe->outcome()];
        EXPECT_EQ(outcomes, (std::map<std::string, int>{{"AlreadyExists", 5}, {"Created", 1}}));
    }
}

// "Memory error!" alone left the user nothing to act on: the reason follows it.
TEST_F(InstanceMarker, FailureSaysWhyAfterMemoryError) {
    // A display number no Xvfb of a test picks: no server listens there.
    const std::string unused = ":64999";
    const struct {
        const char* name;
        std::optional<std::string> display;
        std::string text;
    } cases[] = {
        {"no display", std::nullopt,
         "Memory error!\\n\\nDISPLAY is not set, so there is no X display to tell whether an "
         "instance already runs."},
        {"empty display", "",
         "Memory error!\\n\\nDISPLAY is not set, so there is no X display to tell whether an "
         "instance already runs."},
        {"display without a server", unused,
         "Memory error!\\n\\nCannot open the X display \"" + unused + "\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Probe probe({{"DISPLAY", c.display}}, 0);
        ASSERT_EQ(probe.outcome(), "Failed");
        EXPECT_EQ(probe.failureText(), c.text);
    }
}

}  // namespace
