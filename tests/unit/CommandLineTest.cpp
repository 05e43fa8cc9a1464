/*
 * Checks how CommandLine::parse turns an argument list into one of three actions: Run with empty
 * text, Print with a help or version text, or Refuse with a message that names the bad argument
 * and repeats the usage line. Each test walks a table of cases under SCOPED_TRACE, so a failing
 * case shows its arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/CommandLine.h"

namespace {

using Action = CommandLine::Action;

// compare(0, size, start) looks only at the text's first start.size() characters, so a text
// shorter than start compares unequal instead of throwing.
bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The session option runs with either one or two dashes, and its identifier is accepted whatever
// it holds, "x" included.
TEST(CommandLine, RunsOnlyWithoutArgumentsOrWithTheSessionManagersOwn) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-session", "10d2f9c8a1000176543210000000012340000"},
        {"--session", "x"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const CommandLine command = CommandLine::parse(arguments);
        EXPECT_EQ(command.action, Action::Run);
        EXPECT_EQ(command.text, "");
    }
}

// When both requests are given, the first one decides the text; a complete session pair in front
// does not stop the print.
TEST(CommandLine, HelpAndVersionPrintTheFirstRequestWhenEveryArgumentIsKnown) {
    const struct {
        std::vector<std::string> arguments;
        std::string start;
    } cases[] = {
        {{"--help"}, "Usage: bfdeskcast [--help | --version]\n"},
        {{"--version"}, "bfdeskcast "},
        {{"--version", "--help"}, "bfdeskcast "},
        {{"--help", "--version"}, "Usage: "},
        {{"-session", "x", "--version"}, "bfdeskcast "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const CommandLine command = CommandLine::parse(c.arguments);
        EXPECT_EQ(command.action, Action::Print);
        EXPECT_TRUE(startsWith(command.text, c.start)) << command.text;
        EXPECT_EQ(command.text.back(), '\n');
    }
    // Only the first line is matched above, so these two finds check that each text carries its
    // body too.
    EXPECT_NE(CommandLine::parse({"--help"}).text.find("--version  show the version"),
              std::string::npos);
    EXPECT_NE(CommandLine::parse({"--version"}).text.find("MIT licence"), std::string::npos);
}

// The expected text is matched whole, so any change to the refusal wording or the usage line has
// to be made here as well.
TEST(CommandLine, AnythingElseIsRefusedWithTheArgumentAndTheUsageLine) {
    const struct {
        std::vector<std::string> arguments;
        std::string named;
    } cases[] = {
        {{"--verbose"}, "--verbose"},        {{"-h"}, "-h"},           {{"-version"}, "-version"},
        {{"--help=all"}, "--help=all"},      {{"cfg.ini"}, "cfg.ini"}, {{""}, ""},
        {{"--version", "extra"}, "extra"},  // a request does not hide a wrong argument after it
        {{"-session"}, "-session"},         // the session option without its identifier
        {{"-platform", "xcb"}, "-platform"},
    };
    // Even an empty argument is refused, and quoted as "".
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const CommandLine command = CommandLine::parse(c.arguments);
        EXPECT_EQ(command.action, Action::Refuse);
        EXPECT_EQ(command.text, "bfdeskcast: unknown argument \"" + c.named +
                                    "\"\nUsage: bfdeskcast [--help | --version]\n");
    }
}

}  // namespace
