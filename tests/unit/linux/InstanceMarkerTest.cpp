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
#include <string>
#include <vector>

#include "../TempFolder.h"

extern char** environ;

namespace {

class Probe {
public:
    // Starts the probe with XDG_RUNTIME_DIR and DISPLAY replaced.
    Probe(const std::string& runtimeFolder, const std::string& display, bool hold) {
        std::vector<std::string> variables;
        for (char** v = environ; *v; ++v) {
            const std::string variable = *v;
            if (variable.rfind("XDG_RUNTIME_DIR=", 0) != 0 && variable.rfind("DISPLAY=", 0) != 0) {
                variables.push_back(variable);
            }
        }
        variables.push_back("XDG_RUNTIME_DIR=" + runtimeFolder);
        variables.push_back("DISPLAY=" + display);
        std::vector<char*> envp;
        for (auto& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        char program[] = INSTANCE_MARKER_PROBE;
        char holdArgument[] = "hold";
        char* argv[] = {program, hold ? holdArgument : nullptr, nullptr};

        int input[2], output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            execve(program, argv, envp.data());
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
    std::string outcome() {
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

std::string once(const std::string& runtimeFolder, const std::string& display) {
    return Probe(runtimeFolder, display, false).outcome();
}

class InstanceMarker : public testing::Test {
protected:
    TempFolder runtime;
    std::string folder = runtime.path().string();
    void SetUp() override {
        std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
    }
};

TEST_F(InstanceMarker, SecondInstanceIsRefusedUntilTheFirstHasEnded) {
    Probe first(folder, ":7", true);
    ASSERT_EQ(first.outcome(), "Created");
    EXPECT_EQ(once(folder, ":7"), "AlreadyExists");
    EXPECT_EQ(once(folder, ":7"), "AlreadyExists");
    first.end();
    EXPECT_EQ(once(folder, ":7"), "Created");
}

TEST_F(InstanceMarker, KilledInstanceLeavesNoMarkerBehind) {
    Probe first(folder, ":7", true);
    ASSERT_EQ(first.outcome(), "Created");
    first.killHard();
    Probe next(folder, ":7", true);
    EXPECT_EQ(next.outcome(), "Created");
}

TEST_F(InstanceMarker, EachDisplayHasItsOwnMarker) {
    const struct {
        const char* display;
        const char* file;
    } cases[] = {
        {":7", "Brightfold Deskcast :7.lock"},
        {":8.0", "Brightfold Deskcast :8.0.lock"},
        {"/tmp/launch-x/org.xquartz:0", "Brightfold Deskcast _tmp_launch-x_org.xquartz:0.lock"},
        {"", "Brightfold Deskcast .lock"},
    };
    std::vector<std::unique_ptr<Probe>> running;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        running.push_back(std::make_unique<Probe>(folder, c.display, true));
        EXPECT_EQ(running.back()->outcome(), "Created");
        EXPECT_TRUE(std::filesystem::is_regular_file(runtime / c.file));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(once(folder, c.display), "AlreadyExists");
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
        EXPECT_EQ(once(folder, ":7"), "Failed");
    }
    std::ifstream kept(elsewhere);
    EXPECT_FALSE(kept.is_open()) << "a dangling link must not create its target";
}

TEST_F(InstanceMarker, RuntimeFolderOthersCanWriteIsNotUsed) {
    std::filesystem::permissions(runtime.path(), std::filesystem::perms::all);
    const std::string display = ":bfdeskcast-test-" + std::to_string(getpid());
    const std::string file = "Brightfold Deskcast " + display + ".lock";
    const auto fallback =
        std::filesystem::path("/tmp/bfdeskcast-" + std::to_string(getuid())) / file;

    Probe first(folder, display, true);
    EXPECT_EQ(first.outcome(), "Created");
    EXPECT_FALSE(std::filesystem::exists(runtime / file));
    EXPECT_TRUE(std::filesystem::is_regular_file(fallback));
    struct stat info {};
    ASSERT_EQ(stat(fallback.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(once(folder, display), "AlreadyExists");
    first.end();
    std::filesystem::remove(fallback);
}

}  // namespace
