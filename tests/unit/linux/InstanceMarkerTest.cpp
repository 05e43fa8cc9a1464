// The single-instance marker between processes: each probe is a separate process that takes the
// marker the way the program does, on an X server or a session bus of the test's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../TempFolder.h"

extern char** environ;

namespace {

// A server of the test's own that says it is ready with one line on a descriptor, and dies with
// the test process. Started by the test itself, so that a missing server fails the test instead of
// skipping it.
class ServerProcess {
public:
    // "{fd}" in the arguments stands for the descriptor the server writes its line to.
    explicit ServerProcess(std::vector<std::string> arguments) {
        int line[2];
        if (pipe2(line, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        for (auto& argument : arguments) {
            if (const auto at = argument.find("{fd}"); at != std::string::npos)
                argument.replace(at, 4, std::to_string(line[1]));
        }
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            fcntl(line[1], F_SETFD, 0);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(line[1]);
        pollfd ready{line[0], POLLIN, 0};
        char c;
        while (poll(&ready, 1, 20000) == 1 && read(line[0], &c, 1) == 1 && c != '\n') {
            firstLine_ += c;
        }
        close(line[0]);
    }
    ~ServerProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool started() const { return !firstLine_.empty(); }
    const std::string& firstLine() const { return firstLine_; }

private:
    pid_t pid_ = -1;
    std::string firstLine_;
};

// Environment variables to set for a probe; one without a value is removed.
using Environment = std::map<std::string, std::optional<std::string>>;

// Where instances meet: an X server, or without X a session bus.
class Session {
public:
    virtual ~Session() = default;
    virtual bool started() const = 0;
    // What a probe in this session is given.
    virtual Environment environment() const = 0;
};

class XServer : public Session {
public:
    // Without -noreset the server resets whenever its last client leaves, and refuses the next
    // probe meanwhile.
    XServer() : server_({"Xvfb", "-displayfd", "{fd}", "-nolisten", "tcp", "-noreset"}) {}

    bool started() const override { return server_.started(); }
    Environment environment() const override { return {{"DISPLAY", ":" + number()}}; }
    // The display number, e.g. "7".
    const std::string& number() const { return server_.firstLine(); }

private:
    ServerProcess server_;
};

// A session bus of the test's own: dbus-daemon on a socket named "bus" in a folder of its own,
// also reachable by that path as an abstract name, with further configuration in `extra`.
class SessionBus : public Session {
public:
    explicit SessionBus(const std::string& extra = "") : server_(start(folder_, extra)) {}

    bool started() const override { return server_.started(); }
    Environment environment() const override { return withoutX(address()); }
    std::string address() const { return "unix:path=" + socket(); }
    std::string socket() const { return (folder_ / "bus").string(); }
    const std::filesystem::path& folder() const { return folder_.path(); }

    // A probe's environment for the bus at `address`, where no X server is named.
    static Environment withoutX(const std::optional<std::string>& address) {
        return {{"DISPLAY", std::nullopt},
                {"DBUS_SESSION_BUS_ADDRESS", address},
                {"XDG_RUNTIME_DIR", std::nullopt}};
    }

private:
    static std::vector<std::string> start(const TempFolder& folder, const std::string& extra) {
        const std::string socket = (folder / "bus").string();
        std::ofstream(folder / "bus.conf")
            << "<busconfig><type>session</type>"
            << "<listen>unix:path=" << socket << "</listen>"
            << "<listen>unix:abstract=" << socket << "</listen>"
            << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            << "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>" << extra << "</busconfig>";
        return {"dbus-daemon", "--nofork", "--config-file=" + (folder / "bus.conf").string(),
                "--print-address={fd}"};
    }
    TempFolder folder_;
    ServerProcess server_;
};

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

// The marker in each kind of session: an X server, and the session bus where there is no X.
struct SessionKind {
    const char* name;
    std::unique_ptr<Session> (*start)();
};
const SessionKind kSessionKinds[] = {
    {"XServer", []() -> std::unique_ptr<Session> { return std::make_unique<XServer>(); }},
    {"SessionBus", []() -> std::unique_ptr<Session> { return std::make_unique<SessionBus>(); }},
};
void PrintTo(const SessionKind& kind, std::ostream* out) { *out << kind.name; }

class InstanceMarkerInSession : public testing::TestWithParam<SessionKind> {
protected:
    std::unique_ptr<Session> session = GetParam().start();
    Environment here = session->environment();
    void SetUp() override {
        ASSERT_TRUE(session->started()) << GetParam().name << " did not start";
    }
    std::string once() { return Probe(here, 0).outcome(); }
};

INSTANTIATE_TEST_SUITE_P(Each, InstanceMarkerInSession, testing::ValuesIn(kSessionKinds),
                         [](const auto& kind) { return std::string(kind.param.name); });

TEST_P(InstanceMarkerInSession, SecondInstanceIsRefusedUntilTheFirstHasEnded) {
    Probe first(here, kHold);
    ASSERT_EQ(first.outcome(), "Created");
    EXPECT_EQ(once(), "AlreadyExists");
    EXPECT_EQ(once(), "AlreadyExists");
    first.end();
    EXPECT_EQ(once(), "Created");
}

// The server or the bus gives the marker up with the connection, however the process ends.
TEST_P(InstanceMarkerInSession, KilledInstanceLeavesNoMarkerBehind) {
    Probe first(here, kHold);
    ASSERT_EQ(first.outcome(), "Created");
    first.killHard();
    Probe next(here, kHold);
    EXPECT_EQ(next.outcome(), "Created");
}

// Instances started at one moment: exactly one runs, and the others are refused rather than
// failing or running too.
TEST_P(InstanceMarkerInSession, OfInstancesStartedTogetherOneRuns) {
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::unique_ptr<Probe>> probes;
        for (int i = 0; i < 6; ++i) probes.push_back(std::make_unique<Probe>(here, kHold | kWait));
        for (auto& probe : probes) probe->go();
        std::map<std::string, int> outcomes;
        for (auto& probe : probes) ++outcomes[probe->outcome()];
        EXPECT_EQ(outcomes, (std::map<std::string, int>{{"AlreadyExists", 5}, {"Created", 1}}));
    }
}

class InstanceMarker : public testing::Test {
protected:
    XServer server;
    std::string display = ":" + server.number();
    void SetUp() override { ASSERT_TRUE(server.started()) << "Xvfb did not start"; }

    static Environment on(const std::string& display) { return {{"DISPLAY", display}}; }
    static std::string once(const std::string& display) { return Probe(on(display), 0).outcome(); }
};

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

// DISPLAY decides: set, the X server marks the instance whatever bus there is; unset or empty,
// the session bus does.
TEST_F(InstanceMarker, TheSessionBusMarksOnlyWithoutDisplay) {
    SessionBus bus;
    ASSERT_TRUE(bus.started()) << "dbus-daemon did not start";
    Probe onBus(bus.environment(), kHold);
    ASSERT_EQ(onBus.outcome(), "Created");

    Environment both = bus.environment();
    both["DISPLAY"] = display;
    Probe onX(both, kHold);
    EXPECT_EQ(onX.outcome(), "Created");
    EXPECT_EQ(Probe(both, 0).outcome(), "AlreadyExists");

    Environment emptyDisplay = bus.environment();
    emptyDisplay["DISPLAY"] = "";
    EXPECT_EQ(Probe(emptyDisplay, 0).outcome(), "AlreadyExists");
}

// Every address of one bus is one session, as libdbus reads addresses, and another bus is another.
TEST(InstanceMarkerOnTheSessionBus, EveryAddressOfOneBusIsOneSession) {
    SessionBus bus;
    ASSERT_TRUE(bus.started()) << "dbus-daemon did not start";
    Probe first(bus.environment(), kHold);
    ASSERT_EQ(first.outcome(), "Created");

    std::string escaped;
    for (const unsigned char c : bus.socket()) {
        const char hex[] = "0123456789ABCDEF";
        escaped += {'%', hex[c >> 4], hex[c & 0xf]};
    }
    Environment inRuntimeFolder = SessionBus::withoutX(std::nullopt);
    inRuntimeFolder["XDG_RUNTIME_DIR"] = bus.folder().string();
    const struct {
        const char* name;
        Environment environment;
    } cases[] = {
        {"escaped path", SessionBus::withoutX("unix:path=" + escaped)},
        {"abstract name", SessionBus::withoutX("unix:abstract=" + bus.socket())},
        {"after a socket that is not there",
         SessionBus::withoutX("unix:path=" + (bus.folder() / "none").string() + ";" +
                              bus.address())},
        {"after another transport, with a guid",
         SessionBus::withoutX("tcp:host=127.0.0.1,port=1;unix:guid=00ff,path=" + bus.socket())},
        {"the runtime folder's bus", inRuntimeFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Probe(c.environment, 0).outcome(), "AlreadyExists");
    }

    SessionBus other;
    ASSERT_TRUE(other.started()) << "the second dbus-daemon did not start";
    Probe onOther(other.environment(), kHold);
    EXPECT_EQ(onOther.outcome(), "Created");
}

// The name is never queued for nor given up to another: a client that asks the bus to replace its
// owner gets "exists" (3), not the name (1).
TEST(InstanceMarkerOnTheSessionBus, NoOneCanTakeTheNameAway) {
    SessionBus bus;
    ASSERT_TRUE(bus.started()) << "dbus-daemon did not start";
    Probe first(bus.environment(), kHold);
    ASSERT_EQ(first.outcome(), "Created");
    // Flags: replace the owner (2), do not queue (4).
    const std::string command = "DBUS_SESSION_BUS_ADDRESS='" + bus.address() +
                                "' dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                                "/org/freedesktop/DBus org.freedesktop.DBus.RequestName "
                                "string:" BFDESKCAST_APP_ID " uint32:6";
    std::unique_ptr<FILE, int (*)(FILE*)> replacer(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(replacer);
    std::string answer;
    for (char buffer[256]; std::fgets(buffer, sizeof buffer, replacer.get());) answer += buffer;
    EXPECT_NE(answer.find("uint32 3"), std::string::npos) << answer;
    EXPECT_EQ(Probe(bus.environment(), 0).outcome(), "AlreadyExists");
}

// A bus whose rules keep the name from this user is a failure with the bus's own reason, not a
// second instance.
TEST(InstanceMarkerOnTheSessionBus, NameRefusedByTheBusIsAFailure) {
    SessionBus bus("<policy context=\"default\"><deny own=\"" BFDESKCAST_APP_ID "\"/></policy>");
    ASSERT_TRUE(bus.started()) << "dbus-daemon did not start";
    Probe probe(bus.environment(), 0);
    ASSERT_EQ(probe.outcome(), "Failed");
    const std::string text = probe.failureText();
    const std::string expectedStart =
        "Memory error!\\n\\nThe session bus refused the name that marks the running instance: ";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart) << text;
    EXPECT_NE(text.find("\"" BFDESKCAST_APP_ID "\""), std::string::npos) << text;
}

// "Memory error!" alone left the user nothing to act on: the reason follows it.
TEST(InstanceMarkerFailure, SaysWhyAfterMemoryError) {
    TempFolder folder;
    // A display number no Xvfb of a test picks: no server listens there.
    const std::string unused = ":64999";
    // A socket left by a bus that has ended.
    const std::string stale = (folder / "stale").string();
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un name{};
    name.sun_family = AF_UNIX;
    std::strcpy(name.sun_path, stale.c_str());
    ASSERT_EQ(bind(socket, reinterpret_cast<sockaddr*>(&name), sizeof name), 0);
    close(socket);
    SessionBus anonymousOnly("<auth>ANONYMOUS</auth>");
    ASSERT_TRUE(anonymousOnly.started()) << "dbus-daemon did not start";

    const std::string noBus =
        "DISPLAY is not set, and neither DBUS_SESSION_BUS_ADDRESS nor XDG_RUNTIME_DIR names a "
        "session bus, so there is nothing to tell whether an instance already runs.";
    Environment emptyDisplay = SessionBus::withoutX(std::nullopt);
    emptyDisplay["DISPLAY"] = "";
    Environment runtimeFolderWithoutBus = SessionBus::withoutX(std::nullopt);
    runtimeFolderWithoutBus["XDG_RUNTIME_DIR"] = folder.path().string();
    const auto unreachable = [](const std::string& address, const std::string& why) {
        return "Cannot reach the session bus \"" + address + "\": " + why + ".";
    };
    const std::string missing = "unix:path=" + (folder / "none").string();
    const struct {
        const char* name;
        Environment environment;
        std::string reason;
    } cases[] = {
        {"display without a server",
         {{"DISPLAY", unused}},
         "Cannot open the X display \"" + unused + "\"."},
        {"neither display nor bus", SessionBus::withoutX(std::nullopt), noBus},
        {"empty display, no bus", emptyDisplay, noBus},
        {"runtime folder without a bus", runtimeFolderWithoutBus, noBus},
        {"bus socket not there", SessionBus::withoutX(missing),
         unreachable(missing, "No such file or directory")},
        {"bus socket left behind", SessionBus::withoutX("unix:path=" + stale),
         unreachable("unix:path=" + stale, "Connection refused")},
        {"no Unix socket", SessionBus::withoutX("tcp:host=127.0.0.1,port=1"),
         unreachable("tcp:host=127.0.0.1,port=1", "it names no Unix socket")},
        {"bus that does not let us in", anonymousOnly.environment(),
         unreachable(anonymousOnly.address(), "the bus does not let this user in")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Probe probe(c.environment, 0);
        ASSERT_EQ(probe.outcome(), "Failed");
        EXPECT_EQ(probe.failureText(), "Memory error!\\n\\n" + c.reason);
    }
}

}  // namespace
