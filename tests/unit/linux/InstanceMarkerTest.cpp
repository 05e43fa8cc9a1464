// The single-instance marker between processes: each probe is a separate process that takes the
// marker the way the program does, in a runtime folder and display of the test's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../TempFolder.h"

extern char** environ;

namespace {

// Environment variables to set for a probe; one without a value is removed.
using Environment = std::map<std::string, std::optional<std::string>>;

class Probe {
public:
    Probe(const Environment& changes, bool hold, bool stranger = false) {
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
        std::vector<char*> argv{program};
        if (hold) argv.push_back(holdArgument);
        if (stranger) argv.push_back(strangerArgument);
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

std::string once(const Environment& environment) { return Probe(environment, false).outcome(); }

class InstanceMarker : public testing::Test {
protected:
    TempFolder runtime;
    TempFolder home;
    std::string folder = runtime.path().string();
    void SetUp() override {
        std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
    }
    // A session with the test's own runtime folder and home, on `display`.
    Environment session(const std::string& display) const {
        return {{"XDG_RUNTIME_DIR", folder},
                {"DISPLAY", display},
                {"HOME", home.path().string()},
                {"XDG_STATE_HOME", std::nullopt}};
    }
    std::string once(const std::string& display) const { return ::once(session(display)); }
};

TEST_F(InstanceMarker, SecondInstanceIsRefusedUntilTheFirstHasEnded) {
    Probe first(session(":7"), true);
    ASSERT_EQ(first.outcome(), "Created");
    EXPECT_EQ(once(":7"), "AlreadyExists");
    EXPECT_EQ(once(":7"), "AlreadyExists");
    first.end();
    EXPECT_EQ(once(":7"), "Created");
}

TEST_F(InstanceMarker, KilledInstanceLeavesNoMarkerBehind) {
    Probe first(session(":7"), true);
    ASSERT_EQ(first.outcome(), "Created");
    first.killHard();
    Probe next(session(":7"), true);
    EXPECT_EQ(next.outcome(), "Created");
}

TEST_F(InstanceMarker, EachDisplayHasItsOwnMarker) {
    const struct {
        const char* display;
        const char* file;
    } cases[] = {
        {":7", "Brightfold Deskcast :7.lock"},
        {":8.0", "Brightfold Deskcast :8.lock"},
        {"otherhost:9.1", "Brightfold Deskcast otherhost:9.lock"},
        {"/tmp/launch-x/org.xquartz:0", "Brightfold Deskcast _tmp_launch-x_org.xquartz:0.lock"},
        {"", "Brightfold Deskcast .lock"},
    };
    std::vector<std::unique_ptr<Probe>> running;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        running.push_back(std::make_unique<Probe>(session(c.display), true));
        EXPECT_EQ(running.back()->outcome(), "Created");
        EXPECT_TRUE(std::filesystem::is_regular_file(runtime / c.file));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(once(c.display), "AlreadyExists");
    }
}

TEST_F(InstanceMarker, NameHeldByAnotherKindOfObjectFails) {
    const std::string marker = folder + "/Brightfold Deskcast :7.lock";
    const std::string elsewhere = folder + "/elsewhere";
    const struct {
        const char* kind;
        bool (*make)(const std::string& marker, const std::string& elsewhere);
    } cases[] = {
        {"folder",
         [](const std::string& m, const std::string&) { return mkdir(m.c_str(), 0700) == 0; }},
        {"named pipe",
         [](const std::string& m, const std::string&) { return mkfifo(m.c_str(), 0600) == 0; }},
        {"link to a file",
         [](const std::string& m, const std::string& e) {
             std::ofstream(e) << "kept";
             return symlink(e.c_str(), m.c_str()) == 0;
         }},
        {"dangling link", [](const std::string& m,
                             const std::string& e) { return symlink(e.c_str(), m.c_str()) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::filesystem::remove(marker);
        std::filesystem::remove(elsewhere);
        ASSERT_TRUE(c.make(marker, elsewhere));
        EXPECT_EQ(once(":7"), "Failed");
    }
    std::ifstream kept(elsewhere);
    EXPECT_FALSE(kept.is_open()) << "a dangling link must not create its target";
}

TEST_F(InstanceMarker, EveryNameOfOneDisplayMeansOneSession) {
    Probe first(session(":7"), true);
    ASSERT_EQ(first.outcome(), "Created");
    for (const char* display : {":7", ":7.0", ":7.1", "unix:7", "unix:7.0"}) {
        SCOPED_TRACE(display);
        EXPECT_EQ(once(display), "AlreadyExists");
    }
    for (const char* display : {":70", "otherhost:7"}) {
        SCOPED_TRACE(display);
        EXPECT_EQ(once(display), "Created");
    }
}

// Without a private runtime folder the marker goes to a folder of the user's own under the
// state folder; nothing in a shared folder such as /tmp, where another user could take the
// name first.
TEST_F(InstanceMarker, WithoutAPrivateRuntimeFolderTheStateFolderHoldsTheMarker) {
    TempFolder state;
    const std::string file = "Brightfold Deskcast :7.lock";
    std::filesystem::permissions(runtime.path(), std::filesystem::perms::all);
    const struct {
        const char* name;
        Environment changes;
        std::filesystem::path markerFolder;
    } cases[] = {
        {"runtime folder others can write", {}, home / ".local/state/bfdeskcast"},
        {"no runtime folder",
         {{"XDG_RUNTIME_DIR", std::nullopt}},
         home / ".local/state/bfdeskcast"},
        {"relative runtime folder", {{"XDG_RUNTIME_DIR", "."}}, home / ".local/state/bfdeskcast"},
        {"state folder named", {{"XDG_STATE_HOME", state.path().string()}}, state / "bfdeskcast"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Environment environment = session(":7");
        for (const auto& [name, value] : c.changes) environment[name] = value;

        Probe first(environment, true);
        EXPECT_EQ(first.outcome(), "Created");
        EXPECT_TRUE(std::filesystem::is_regular_file(c.markerFolder / file));
        EXPECT_FALSE(std::filesystem::exists(runtime / file));
        struct stat info {};
        ASSERT_EQ(stat(c.markerFolder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(::once(environment), "AlreadyExists");
    }
}

TEST_F(InstanceMarker, StateFolderOthersCanWriteIsNotUsed) {
    std::filesystem::permissions(runtime.path(), std::filesystem::perms::all);
    std::filesystem::create_directories(home / ".local/state/bfdeskcast");
    std::filesystem::permissions(home / ".local/state/bfdeskcast", std::filesystem::perms::all);
    EXPECT_EQ(once(":7"), "Failed");
}

// "Memory error!" alone left the user nothing to act on: the reason follows it.
TEST_F(InstanceMarker, FailureSaysWhyAfterMemoryError) {
    const std::string noFolder =
        "Memory error!\\n\\nNo private folder can hold the lock file that lets only one instance "
        "run: ";
    const std::string state = (home / ".local/state/bfdeskcast").string();
    const std::string notAFolder = (home / "file").string();
    std::ofstream(notAFolder) << "a file";
    const struct {
        const char* name;
        Environment changes;
        bool stranger;
        void (*prepare)(const std::string& runtime, const std::string& state);
        std::string text;
    } cases[] = {
        {"no runtime folder and no home",
         {{"XDG_RUNTIME_DIR", std::nullopt}, {"HOME", std::nullopt}},
         true,
         [](const std::string&, const std::string&) {},
         noFolder + "XDG_RUNTIME_DIR is not set; neither XDG_STATE_HOME nor HOME is set, and the "
                    "user database gives no home folder."},
        {"folders open to others",
         {},
         false,
         [](const std::string& runtime, const std::string& state) {
             std::filesystem::create_directories(state);
             chmod(state.c_str(), 0777);
             chmod(runtime.c_str(), 0777);
         },
         noFolder + "\"" + folder + "\" is open to other users; \"" + state +
             "\" is open to other users."},
        {"state folder cannot be made",
         {{"XDG_RUNTIME_DIR", "run"}, {"XDG_STATE_HOME", notAFolder + "/state"}},
         false,
         [](const std::string&, const std::string&) {},
         noFolder + "XDG_RUNTIME_DIR is not an absolute path; \"" + notAFolder +
             "/state\" cannot be made: Not a directory."},
        {"a folder in the lock file's place",
         {},
         false,
         [](const std::string& runtime, const std::string&) {
             mkdir((runtime + "/Brightfold Deskcast :7.lock").c_str(), 0700);
         },
         "Memory error!\\n\\n\"" + folder +
             "/Brightfold Deskcast :7.lock\" is not a regular file, so it cannot be the lock "
             "file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home / ".local");
        std::filesystem::remove_all(runtime / "Brightfold Deskcast :7.lock");
        std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
        c.prepare(folder, state);
        Environment environment = session(":7");
        for (const auto& [name, value] : c.changes) environment[name] = value;

        Probe probe(environment, false, c.stranger);
        ASSERT_EQ(probe.outcome(), "Failed");
        EXPECT_EQ(probe.failureText(), c.text);
    }
}

}  // namespace
