#pragma once

// Every text the user sees, as the program words it, in UTF-8; the shells convert at their edge.
// Each sentence is whole here, with its own final punctuation: a box shows it as it stands. A text
// that takes values is a function. The Windows resource script reads the menus and the refusal
// from here too, so those are macros.
#define BFDESKCAST_ONLY_ONE_INSTANCE "Allow only one instance of a program at one time!"
#define BFDESKCAST_FILE_MENU "&File"
#define BFDESKCAST_SAVE_ITEM "&Save"
#define BFDESKCAST_CONFIGURE_ITEM "&Configure"
#define BFDESKCAST_EXIT_ITEM "&Exit"
#ifndef RC_INVOKED
#include <cstddef>
#include <string>
#include <vector>

namespace Messages {
// The configuration window and its menus. The ampersands give each item its first letter as
// access key.
inline constexpr char kFormCaption[] = "BFDeskcast";
inline constexpr char kFileMenu[] = BFDESKCAST_FILE_MENU;
inline constexpr char kSaveItem[] = BFDESKCAST_SAVE_ITEM;
inline constexpr char kConfigureItem[] = BFDESKCAST_CONFIGURE_ITEM;
inline constexpr char kExitItem[] = BFDESKCAST_EXIT_ITEM;

inline constexpr char kTrayHintInitial[] = "BFDeskcast";
inline constexpr char kTrayHintStarted[] = "Stop BFDeskcast";
inline constexpr char kTrayHintStopped[] = "Play BFDeskcast";
// A broadcast runs but the network refuses what it sends; libvlc sends again once it is back.
inline constexpr char kTrayHintUnreachable[] = "Stop BFDeskcast (the network cannot be reached)";

// The caption of the box of a start-up that failed.
inline constexpr char kApplicationError[] = "Application Error";
inline constexpr char kOnlyOneInstance[] = BFDESKCAST_ONLY_ONE_INSTANCE;
// The mark of the one running instance cannot be made: "Memory error!", followed where the
// platform knows it by why, so that the user can act.
std::string instanceMarkerFailed(const std::string& reason);

// Why the mark of the one running instance cannot be made (Linux).
inline constexpr char kMarkerNoBus[] =
    "DISPLAY is not set, and neither DBUS_SESSION_BUS_ADDRESS nor XDG_RUNTIME_DIR names a session "
    "bus, so there is nothing to tell whether an instance already runs.";
// `why` is one of the reasons below or the system's.
std::string markerCannotReachBus(const std::string& address, const std::string& why);
inline constexpr char kBusNotUnix[] = "it names no Unix socket";
inline constexpr char kBusRejected[] = "the bus does not let this user in";
inline constexpr char kBusClosed[] = "the bus closed the connection";
inline constexpr char kBusSilent[] = "the bus did not answer within 10 seconds";
inline constexpr char kBusGarbled[] = "the bus's answer is not D-Bus";
std::string markerBusRefused(const std::string& busError);
std::string markerCannotOpenDisplay(const std::string& display);
std::string markerCannotMakeWindow(const std::string& xError);
std::string markerRefused(const std::string& xError);
std::string markerTaken(const std::string& selection);

// The start-up's own failures; its box shows them as they stand.
inline constexpr char kNoSettingsFolder[] =
    "No folder for the settings: neither XDG_CONFIG_HOME nor HOME names one, and the user "
    "account has no home folder";
inline constexpr char kCannotWatchTermination[] = "Cannot watch for termination signals";
inline constexpr char kCannotCreateApplicationWindow[] = "Cannot create the application window";
inline constexpr char kCannotCreateConfigurationWindow[] = "Cannot create the configuration window";
inline constexpr char kCannotCreateEditor[] = "Cannot create the option editor";
inline constexpr char kCannotCreateTrayWindow[] = "Cannot create the tray icon's window";
inline constexpr char kCannotCreateLoopWindow[] = "Cannot create the event loop's window";
// `command` ends the program, as one shell word.
std::string noTrayHost(const std::string& command);
// The X server hides the notification area from an untrusted connection, which never changes.
inline constexpr char kTrayHostUnreachable[] =
    "The X server does not let BFDeskcast reach the notification area, so BFDeskcast cannot show "
    "its icon there. This happens on an untrusted X connection, such as \"ssh -X\" or a sandbox "
    "gives.\n\nBFDeskcast ends when you close this box. Start it on the desktop itself, or over "
    "\"ssh -Y\".";

// Failures of what the user asked for, in the error box.
// Any other failure, in the words of whoever failed.
std::string unexpectedError(const std::string& what);
// `call` names the system's function that gave `reason`.
std::string libraryNotFound(const std::string& library, const std::string& call,
                            const std::string& reason);
inline constexpr char kLibraryCutShort[] =
    "the file is cut short (its program headers reach past its end)";
std::string procedureNotFound(const std::string& name);
inline constexpr char kCannotCreateInstance[] = "Cannot create the libvlc instance.";
inline constexpr char kCannotCreateMediaPlayer[] = "Cannot create the libvlc media player.";
std::string cannotCreateMedia(const std::string& mrl);
// libvlc's reason, empty when it gives none.
std::string cannotStart(const std::string& reason);
std::string cannotCreateFile(const std::string& path, const std::string& reason);
inline constexpr char kStreamWriteError[] = "Stream write error.";
std::string systemError(unsigned long code);
std::string optionFileTooLarge(std::size_t size, std::size_t limit);

// A broadcast that libvlc or the capture ended, `reason` one of those below.
std::string broadcastStopped(const std::string& reason);
inline constexpr char kReasonError[] = "libvlc reported an error.";
inline constexpr char kReasonEnded[] = "libvlc ended it.";
inline constexpr char kReasonOutputFailed[] = "libvlc cannot send what it captures.";
inline constexpr char kReasonNeverPlayed[] = "libvlc did not get it running.";
inline constexpr char kReasonNoStreamOutput[] =
    "no option line gives libvlc a stream output (\"sout=#...\"), so nothing is sent.";
inline constexpr char kReasonNothingCaptured[] =
    "the capture gives libvlc nothing to send. Does the capture area lie on the screen?";
std::string reasonPortZero(const std::string& destination);
// libvlc's last errors, one a line.
std::string libVlcSaid(const std::vector<std::string>& errors);

// The desktop's own screen sharing, where libvlc cannot capture the screen itself (Wayland).
inline constexpr char kScreenShareRefused[] =
    "The desktop did not allow the screen to be shared, so the broadcast has not started.";
// The desktop's words, empty when it gave none.
std::string screenShareFailed(const std::string& desktopWords);
inline constexpr char kScreenShareNoPicture[] =
    "The desktop has shared no picture of the screen, so the broadcast has not started. Some "
    "desktops share one only once something on the screen changes: click again after that.";
inline constexpr char kScreenShareEnded[] =
    "The broadcast has stopped: the desktop stopped sharing the screen.";
// What PipeWire could not do, as the desktop's words; the system's reason follows.
inline constexpr char kPipeWireCannotMakeThread[] = "PipeWire cannot make its thread";
inline constexpr char kPipeWireCannotStart[] = "PipeWire cannot start";
inline constexpr char kPipeWireCannotConnect[] = "PipeWire cannot connect to the desktop's screen";
inline constexpr char kPipeWireCannotMakeStream[] = "PipeWire cannot make the stream";
inline constexpr char kPipeWireStreamEnded[] = "its PipeWire stream ended";

// Warnings of a broadcast that runs all the same.
// `lineStarts` are "line N: start..." (cutOptionLine), of the first few; `more` counts the others.
std::string longOptionLines(const std::vector<std::string>& lineStarts, std::size_t more);
std::string cutOptionLine(std::size_t number, const std::string& start);
std::string noSound(const std::vector<std::string>& sources);
inline constexpr char kSrtSendsNothing[] =
    "The broadcast runs, but receivers get nothing over SRT: libvlc's SRT output connects to the "
    "receiver and then sends no data. To reach another network, send with RIST or unicast UDP, "
    "serve RTSP or HLS instead (see the recipes).";
inline constexpr char kWaylandCapture[] =
    "This desktop does not share its screen, and screen capture on Wayland shows only the windows "
    "of X11 programs, not the whole desktop. To broadcast the whole desktop, install the "
    "desktop's screen sharing (xdg-desktop-portal and its backend for this desktop), or log in to "
    "an X11 session (choose \"on Xorg\" at the login screen).";

// The Linux program's answers to its arguments.
std::string help();
std::string version(const std::string& number);
std::string unknownArgument(const std::string& argument);
}  // namespace Messages
#endif
