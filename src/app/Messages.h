#pragma once

// Every text the user sees, as the program words it, in UTF-8; the shells convert at their edge.
// The Windows resource script reads the refusal from here too, so that one is a macro.
#define BFDESKCAST_ONLY_ONE_INSTANCE "Allow only one instance of a program at one time!"
#ifndef RC_INVOKED
namespace Messages {
inline constexpr char kMemoryError[] = "Memory error!";
inline constexpr char kOnlyOneInstance[] = BFDESKCAST_ONLY_ONE_INSTANCE;
inline constexpr char kApplicationError[] = "Application Error";
inline constexpr char kTrayHintInitial[] = "BFDeskcast";
inline constexpr char kTrayHintStarted[] = "Stop BFDeskcast";
inline constexpr char kTrayHintStopped[] = "Play BFDeskcast";
// A broadcast runs but the network refuses what it sends; libvlc sends again once it is back.
inline constexpr char kTrayHintUnreachable[] = "Stop BFDeskcast (the network cannot be reached)";
// Followed by the system's error code or reason.
inline constexpr char kLibraryNotFound[] = "Library not found ";
inline constexpr char kSystemError[] = "System error ";
// Around the name of the libvlc function a library lacks.
inline constexpr char kProcedure[] = "Procedure \"";
inline constexpr char kNotFound[] = "\" not found!";
inline constexpr char kCannotCreateInstance[] = "Cannot create the libvlc instance";
inline constexpr char kCannotCreateMediaPlayer[] = "Cannot create the libvlc media player";
// Followed by the MRL in quotes.
inline constexpr char kCannotCreateMedia[] = "Cannot create the libvlc media for ";
// Around the option file's path, followed by the system's reason.
inline constexpr char kCannotCreateFile[] = "Cannot create file \"";
inline constexpr char kCannotCreateFileEnd[] = "\". ";
inline constexpr char kNoSettingsFolder[] =
    "No folder for the settings: neither XDG_CONFIG_HOME nor HOME names one, and the user "
    "account has no home folder";
inline constexpr char kCannotWatchTermination[] = "Cannot watch for termination signals";
inline constexpr char kCannotCreateApplicationWindow[] = "Cannot create the application window";
inline constexpr char kCannotCreateConfigurationWindow[] = "Cannot create the configuration window";
inline constexpr char kCannotCreateEditor[] = "Cannot create the option editor";
inline constexpr char kCannotCreateTrayWindow[] = "Cannot create the tray icon's window";
inline constexpr char kCannotCreateLoopWindow[] = "Cannot create the event loop's window";
// The no-notification-area notice, around the command that ends the program.
inline constexpr char kNoTrayHost[] =
    "There is no notification area on this desktop, so BFDeskcast cannot show its icon "
    "there.\n\nBFDeskcast keeps running, and its icon will appear as soon as a notification area "
    "starts (a panel, or a tray extension of the desktop).\n\nTo end BFDeskcast meanwhile, run "
    "\"pkill -x ";
inline constexpr char kNoTrayHostEnd[] = "\" or use your session's own tools.";
// The X server hides the notification area from an untrusted connection, which never changes.
inline constexpr char kTrayHostUnreachable[] =
    "The X server does not let BFDeskcast reach the notification area, so BFDeskcast cannot show "
    "its icon there. This happens on an untrusted X connection, such as \"ssh -X\" or a sandbox "
    "gives.\n\nBFDeskcast ends when you close this box. Start it on the desktop itself, or over "
    "\"ssh -Y\".";
inline constexpr char kLibraryCutShort[] =
    "the file is cut short (its program headers reach past its end)";
// Why the mark of the one running instance cannot be made, said after kMemoryError.
inline constexpr char kMarkerNoBus[] =
    "DISPLAY is not set, and neither DBUS_SESSION_BUS_ADDRESS nor XDG_RUNTIME_DIR names a session "
    "bus, so there is nothing to tell whether an instance already runs.";
// Followed by the bus's address in quotes, a colon and one of the reasons below or the system's.
inline constexpr char kMarkerCannotReachBus[] = "Cannot reach the session bus";
inline constexpr char kBusNotUnix[] = "it names no Unix socket";
inline constexpr char kBusRejected[] = "the bus does not let this user in";
inline constexpr char kBusClosed[] = "the bus closed the connection";
inline constexpr char kBusSilent[] = "the bus did not answer within 10 seconds";
inline constexpr char kBusGarbled[] = "the bus's answer is not D-Bus";
// Followed by the bus's reason.
inline constexpr char kMarkerBusRefused[] =
    "The session bus refused the name that marks the running instance:";
// Followed by the display's name in quotes.
inline constexpr char kMarkerCannotOpenDisplay[] = "Cannot open the X display";
// These two are followed by the X server's reason.
inline constexpr char kMarkerCannotMakeWindow[] =
    "The X server cannot make the window that marks the running instance:";
inline constexpr char kMarkerRefused[] =
    "The X server refused the selection that marks the running instance:";
// Followed by the selection's name in quotes.
inline constexpr char kMarkerTaken[] =
    "Another X client took the selection that marks the running instance:";
inline constexpr char kStreamWriteError[] = "Stream write error";
inline constexpr char kCannotStart[] = "libvlc cannot start the broadcast";
inline constexpr char kCannotStartNoReason[] =
    "libvlc cannot start the broadcast and gives no reason";
inline constexpr char kBroadcastStopped[] = "The broadcast has stopped";
inline constexpr char kLibVlcSaid[] = "libvlc said:";
inline constexpr char kNoReasonFromLibVlc[] = "libvlc gave no reason.";
inline constexpr char kReasonError[] = "libvlc reported an error.";
inline constexpr char kReasonEnded[] = "libvlc ended it.";
inline constexpr char kReasonOutputFailed[] = "libvlc cannot send what it captures.";
inline constexpr char kReasonNeverPlayed[] = "libvlc did not get it running.";
inline constexpr char kReasonNoStreamOutput[] =
    "no option line gives libvlc a stream output (\"sout=#...\"), so nothing is sent.";
inline constexpr char kReasonNothingCaptured[] =
    "the capture gives libvlc nothing to send. Does the capture area lie on the screen?";
// The desktop's own screen sharing, where libvlc cannot capture the screen itself (Wayland).
inline constexpr char kScreenShareRefused[] =
    "The desktop did not allow the screen to be shared, so the broadcast has not started.";
// Followed, when the desktop gave a reason, by kDesktopSaid and that reason.
inline constexpr char kScreenShareFailed[] =
    "The desktop could not share the screen, so the broadcast has not started.";
inline constexpr char kDesktopSaid[] = "\n\nThe desktop said: ";
inline constexpr char kScreenShareNoPicture[] =
    "The desktop has shared no picture of the screen, so the broadcast has not started. Some "
    "desktops share one only once something on the screen changes: click again after that.";
inline constexpr char kScreenShareEnded[] =
    "The broadcast has stopped: the desktop stopped sharing the screen.";
// Followed by the destination in quotes.
inline constexpr char kReasonPortZero[] = "no receiver can listen on port 0, the port of ";
// Followed by the numbers and starts of the lines, one a line.
inline constexpr char kLongOptionLines[] =
    "The broadcast runs, but libvlc was given only the first 4096 characters of these option "
    "lines, which are longer:";
// Around the size the file would have and the size the start reads.
inline constexpr char kOptionFileTooLarge[] =
    "The option list is too long to save: cfg.ini would hold ";
inline constexpr char kOptionFileTooLargeLimit[] = " bytes, more than the ";
inline constexpr char kOptionFileTooLargeEnd[] =
    " that BFDeskcast reads at start. The file was left as it was";
inline constexpr char kWaylandCapture[] =
    "This desktop does not share its screen, and screen capture on Wayland shows only the windows "
    "of X11 programs, not the whole desktop. To broadcast the whole desktop, install the "
    "desktop's screen sharing (xdg-desktop-portal and its backend for this desktop), or log in to "
    "an X11 session (choose \"on Xorg\" at the login screen).";
// The Linux program's answers to its arguments; the help follows the usage line.
inline constexpr char kUsage[] = "Usage: bfdeskcast [--help | --version]\n";
inline constexpr char kHelp[] =
    "\n"
    "Broadcasts the desktop to the local network, from an icon in the notification area.\n"
    "Left click the icon to start or stop the broadcast; right click it for the menu\n"
    "(Configure: the libvlc option lines in cfg.ini; Exit). See bfdeskcast(1).\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";
// Follows the line with the program's name and version.
inline constexpr char kVersionNotice[] =
    "Copyright (c) 2026 Brightfold\n"
    "Released under the MIT licence: free to use, change and pass on, with no warranty.\n";
// Followed by the argument and a closing quote.
inline constexpr char kUnknownArgument[] = "bfdeskcast: unknown argument \"";
}  // namespace Messages
#endif
