/*
 * Builds every sentence the program shows or prints as UTF-8 text from the pieces passed in. These
 * cover failures of the instance marker, a missing notification area, library loading, libvlc
 * start and stop reasons, the option file and cut option lines, missing sound, screen sharing, and
 * the command line's help, version and refusal. Two helpers quote a caller's words and end them as
 * a sentence, so text from the system or libvlc neither lacks a final period nor gets a second
 * one.
 */
#include "messages/Messages.h"

namespace {

constexpr char kUsage[] = "Usage: bfdeskcast [--help | --version]\n";

// Wraps the text in plain double quotes; quotes inside it are left as they are.
std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// Words of the system's, libvlc's or a library's that end one of our sentences: with a period,
// unless they end in one already or in a character that sorts before it ("!", a quote, a
// bracket, a space).
std::string endedWithPeriod(const std::string& words) {
    // Bytes compare as unsigned, so a text ending in a UTF-8 multibyte character gets a period.
    // "denied" becomes "denied.", while "done." and "failed)" stay as they are; an empty text
    // stays empty.
    if (!words.empty() && static_cast<unsigned char>(words.back()) > '.') return words + ".";
    return words;
}

}  // namespace

namespace Messages {

std::string instanceMarkerFailed(const std::string& reason) {
    // An empty reason leaves the heading alone instead of following it with a blank paragraph.
    return reason.empty() ? "Memory error!" : "Memory error!\n\n" + reason;
}

std::string markerCannotReachBus(const std::string& address, const std::string& why) {
    return "Cannot reach the session bus " + inQuotes(address) + ": " + why + ".";
}

std::string markerBusRefused(const std::string& busError) {
    return "The session bus refused the name that marks the running instance: " + busError + ".";
}

std::string markerCannotOpenDisplay(const std::string& display) {
    return "Cannot open the X display " + inQuotes(display) + ".";
}

std::string markerCannotMakeWindow(const std::string& xError) {
    return "The X server cannot make the window that marks the running instance: " + xError + ".";
}

std::string markerRefused(const std::string& xError) {
    return "The X server refused the selection that marks the running instance: " + xError + ".";
}

std::string markerTaken(const std::string& selection) {
    return "Another X client took the selection that marks the running instance: " +
           inQuotes(selection) + ".";
}

std::string noTrayHost(const std::string& command) {
    return "There is no notification area on this desktop, so BFDeskcast cannot show its icon "
           "there.\n\nBFDeskcast keeps running, and its icon will appear as soon as a notification "
           "area starts (a panel, or a tray extension of the desktop).\n\nTo end BFDeskcast "
           "meanwhile, run \"pkill -x " +
           command + "\" or use your session's own tools.";
}

// An exception's own words, shown as they are but ended as a sentence.
std::string unexpectedError(const std::string& what) { return endedWithPeriod(what); }

std::string libraryNotFound(const std::string& library, const std::string& call,
                            const std::string& reason) {
    // The check looks at the end of reason. With an empty reason the text ends in "= ", and the
    // space keeps a period from being added.
    return endedWithPeriod("Library not found " + library + ", " + call + " = " + reason);
}

std::string procedureNotFound(const std::string& name) {
    return "Procedure " + inQuotes(name) + " not found!";
}

std::string cannotCreateMedia(const std::string& mrl) {
    return "Cannot create the libvlc media for " + inQuotes(mrl);
}

std::string cannotStart(const std::string& reason) {
    // An empty reason gets a sentence of its own, instead of one ending in a colon and a space.
    if (reason.empty()) return "libvlc cannot start the broadcast and gives no reason.";
    return endedWithPeriod("libvlc cannot start the broadcast: " + reason);
}

std::string cannotCreateFile(const std::string& path, const std::string& reason) {
    // The period depends on reason's last character; an empty reason leaves the text ending in ".
    // ".
    return endedWithPeriod("Cannot create file " + inQuotes(path) + ". " + reason);
}

std::string systemError(unsigned long code) { return "System error " + std::to_string(code); }

std::string optionFileTooLarge(std::size_t size, std::size_t limit) {
    return "The option list is too long to save: cfg.ini would hold " + std::to_string(size) +
           " bytes, more than the " + std::to_string(limit) +
           " that BFDeskcast reads at start. The file was left as it was.";
}

std::string broadcastStopped(const std::string& reason) {
    // reason carries its own ending; Broadcast::fail appends libVlcSaid's text after a blank line.
    return "The broadcast has stopped: " + reason;
}

std::string reasonPortZero(const std::string& destination) {
    return "no receiver can listen on port 0, the port of " + inQuotes(destination) + ".";
}

std::string libVlcSaid(const std::vector<std::string>& errors) {
    // Each error goes on its own row under the heading; Broadcast passes at most the last six,
    // each already cut to width.
    if (errors.empty()) return "libvlc gave no reason.";
    std::string text = "libvlc said:";
    for (const auto& error : errors) text += "\n" + error;
    return text;
}

std::string screenShareFailed(const std::string& desktopWords) {
    std::string text = "The desktop could not share the screen, so the broadcast has not started.";
    // Without the desktop's words, the second paragraph is left out.
    if (!desktopWords.empty()) text += "\n\nThe desktop said: " + desktopWords;
    return text;
}

std::string longOptionLines(const std::vector<std::string>& lineStarts, std::size_t more) {
    std::string text =
        "The broadcast runs, but libvlc was given only the first 4096 characters of these option "
        "lines, which are longer:";
    for (const auto& line : lineStarts) text += "\n" + line;
    // more counts the cut lines not named. With 7 cut lines and 5 named, more is 2 and the text
    // ends "and 2 more lines."; zero adds nothing.
    if (more == 1) text += "\nand 1 more line.";
    if (more > 1) text += "\nand " + std::to_string(more) + " more lines.";
    return text;
}

std::string cutOptionLine(std::size_t number, const std::string& start) {
    // number is 1-based, as Broadcast passes the position plus one; the trailing "..." shows that
    // start is only the line's first characters.
    return "line " + std::to_string(number) + ": " + start + "...";
}

std::string noSound(const std::vector<std::string>& sources) {
    std::string text =
        "The broadcast runs without sound: libvlc cannot open the sound source that the option "
        "lines name, so receivers get the picture alone. On Linux the desktop's sound needs a "
        "sound server (PulseAudio, or PipeWire with pipewire-pulse). The source:";
    for (const auto& source : sources) text += "\n" + source;
    return text;
}

std::string help() {
    // Starts with kUsage, so the help's first line matches the usage printed on a refusal.
    return std::string(kUsage) +
           "\n"
           "Broadcasts the desktop to the local network, from an icon in the notification area.\n"
           "Left click the icon to start or stop the broadcast; right click it for the menu\n"
           "(Configure: the libvlc option lines in cfg.ini; Exit). See bfdeskcast(1).\n"
           "\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n";
}

std::string version(const std::string& number) {
    return "bfdeskcast " + number +
           "\n"
           "Copyright (c) 2026 Brightfold\n"
           "Released under the MIT licence: free to use, change and pass on, with no warranty.\n";
}

std::string unknownArgument(const std::string& argument) {
    // Ends with the usage line, so a refusal on standard error also shows which arguments are
    // accepted.
    return "bfdeskcast: unknown argument " + inQuotes(argument) + "\n" + kUsage;
}

}  // namespace Messages
