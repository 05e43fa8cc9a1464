#include "messages/CommandLine.h"

#include "messages/Messages.h"

namespace {

// A desktop session that saves its programs restarts this one with the option Qt gave it for
// the saved session; refusing it would leave the icon out of a restored session.
bool isSessionOption(const std::string& argument) {
    return argument == "-session" || argument == "--session";
}

}  // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& arguments) {
    CommandLine result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::string output;
        if (argument == "--help") {
            output = Messages::help();
        } else if (argument == "--version") {
            output = Messages::version(BFDESKCAST_VERSION);
        } else if (isSessionOption(argument) && i + 1 < arguments.size()) {
            ++i;
            continue;
        } else {
            return {Action::Refuse, Messages::unknownArgument(argument)};
        }
        // The first request wins, but every argument is still checked.
        if (result.action == Action::Run) result = {Action::Print, output};
    }
    return result;
}
