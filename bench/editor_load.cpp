// How long a big cfg.ini keeps the program busy: for texts of 256 KiB to 16 MiB, as one line, as
// lines of 4096 characters (the longest line libvlc is given) and as many short comment lines,
// the time to decode the file's bytes, to split the text into option lines, to put it into the
// Qt editor (configured as the program's) and show it, and to read it back as each start does;
// with the process's peak memory. Each case runs in a process of its own, on Qt's offscreen
// platform unless QT_QPA_PLATFORM says otherwise. In the benchmark's Release build:
//
//     cmake --build build-bench --target editor_load && build-bench/bench/editor_load [--max-mib N]
//
// The figures chose FileStore::kMaxFileBytes: the largest file the editor holds within a fraction
// of a second whatever the text's shape.
#include <QApplication>
#include <QFont>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "options/OptionFile.h"
#include "options/OptionList.h"

namespace {

// The time the program's own work takes, as on an idle machine (the process's CPU time, which
// other processes on a busy machine do not inflate), and the time a user waits (wall clock).
struct Stopwatch {
    timespec cpu{};
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    Stopwatch() { clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu); }
    double cpuSeconds() const {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec - cpu.tv_sec) + double(now.tv_nsec - cpu.tv_nsec) / 1e9;
    }
    double wallSeconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    }
};

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Shape {
    const char* name;
    std::size_t lineLength;  // 0: the whole text is one line
};
const Shape kShapes[] = {{"one line", 0}, {"4096-char lines", 4096}, {"24-byte lines", 22}};
const std::size_t kSizesKiB[] = {256, 512, 1024, 4096, 16384};

// ASCII option text of exactly `bytes` bytes, CR LF between lines.
std::string makeText(std::size_t bytes, std::size_t lineLength) {
    std::string text;
    text.reserve(bytes);
    if (lineLength == 0) {
        text = ":sout-title=";
        text.resize(bytes, 'x');
        return text;
    }
    while (text.size() < bytes) {
        std::string line = "//";
        line.resize(lineLength, 'c');
        text += line + "\r\n";
    }
    text.resize(bytes);
    return text;
}

int runCase(int& argc, char* argv[], std::size_t kib, const Shape& shape) {
    QApplication application(argc, argv);
    const std::string bytes = makeText(kib * 1024, shape.lineLength);
    const long baseKiB = peakKiB();

    Stopwatch watch;
    const std::u16string text = OptionFile::decode(bytes);
    const double decode = watch.cpuSeconds();

    watch = Stopwatch();
    const std::size_t lineCount = OptionList(text).lines().size();
    const double split = watch.cpuSeconds();

    // As the program's editor: no wrapping, both scroll bars, an 11-pixel font.
    QPlainTextEdit editor;
    editor.setLineWrapMode(QPlainTextEdit::NoWrap);
    editor.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    editor.setFont(font);
    editor.resize(640, 480);

    const Stopwatch editorWatch;
    editor.setPlainText(
        QString::fromStdU16String(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const double fill = editorWatch.cpuSeconds();

    watch = Stopwatch();
    editor.show();
    editor.grab();  // paints it once, as the window system would
    QApplication::processEvents();
    const double show = watch.cpuSeconds();
    const double editorWall = editorWatch.wallSeconds();

    watch = Stopwatch();
    const std::u16string readBack = editor.document()
                                        ->toRawText()
                                        .replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"))
                                        .toStdU16String();
    const std::size_t startLines = OptionList(readBack).lines().size();
    const double restart = watch.cpuSeconds();

    std::printf("%6zu KiB  %-16s %9zu %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %8ld\n", kib, shape.name,
                lineCount, decode, split, fill, show, editorWall, restart,
                (peakKiB() - baseKiB) / 1024);
    return startLines == lineCount ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc == 4 && std::strcmp(argv[1], "--case") == 0) {
        return runCase(argc, argv, std::strtoul(argv[2], nullptr, 10),
                       kShapes[std::strtoul(argv[3], nullptr, 10)]);
    }
    std::size_t maxKiB = 16384;
    if (argc == 3 && std::strcmp(argv[1], "--max-mib") == 0) {
        maxKiB = std::strtoul(argv[2], nullptr, 10) * 1024;
    }

    std::printf("%10s  %-16s %9s %9s %9s %9s %9s %9s %9s %8s\n", "file", "shape", "lines", "decode",
                "split", "editor", "show", "wall", "start", "peak MiB");
    std::fflush(stdout);
    int failures = 0;
    for (const std::size_t kib : kSizesKiB) {
        if (kib > maxKiB) break;
        for (std::size_t shape = 0; shape < std::size(kShapes); ++shape) {
            const pid_t child = fork();
            if (child == 0) {
                const std::string size = std::to_string(kib), which = std::to_string(shape);
                execl("/proc/self/exe", argv[0], "--case", size.c_str(), which.c_str(),
                      static_cast<char*>(nullptr));
                _exit(127);
            }
            int status = 0;
            waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::printf("%6zu KiB  %-16s failed (status %d)\n", kib, kShapes[shape].name,
                            status);
                ++failures;
            }
            std::fflush(stdout);
        }
    }
    std::printf(
        "Seconds of CPU time: decode, the file's bytes to text; split, the text to option lines;\n"
        "editor, setPlainText; show, the first paint; start, the editor's text read back and\n"
        "split, as each start does. wall: seconds on the clock for editor and show together.\n"
        "peak MiB: the process's peak memory above its start.\n");
    return failures == 0 ? 0 : 1;
}
