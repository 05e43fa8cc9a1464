#pragma once

// Texts the user sees, as the program words them.
namespace Messages {
inline constexpr char16_t kMemoryError[] = u"Memory error!";
inline constexpr char16_t kOnlyOneInstance[] = u"Allow only one instance of a program at one time!";
inline constexpr char16_t kTrayHintInitial[] = u"BFDeskcast";
inline constexpr char16_t kTrayHintStarted[] = u"Stop BFDeskcast";
inline constexpr char16_t kTrayHintStopped[] = u"Play BFDeskcast";
inline constexpr char kLibraryCutShort[] =
    "the file is cut short (its program headers reach past its end)";
// Why the mark of the one running instance cannot be made, said after kMemoryError.
inline constexpr char kMarkerNoFolder[] =
    "No private folder can hold the lock file that lets only one instance run:";
inline constexpr char kMarkerRuntimeUnset[] = "XDG_RUNTIME_DIR is not set";
inline constexpr char kMarkerRuntimeRelative[] = "XDG_RUNTIME_DIR is not an absolute path";
inline constexpr char kMarkerNoHome[] =
    "neither XDG_STATE_HOME nor HOME is set, and the user database gives no home folder";
inline constexpr char kMarkerNotAFolder[] = "is not a folder";
inline constexpr char kMarkerOtherOwner[] = "belongs to another user";
inline constexpr char kMarkerOpenToOthers[] = "is open to other users";
inline constexpr char kMarkerCannotMake[] = "cannot be made";
inline constexpr char kMarkerCannotOpen[] = "Cannot open the lock file";
inline constexpr char kMarkerNotAFile[] = "is not a regular file, so it cannot be the lock file";
inline constexpr char kMarkerCannotLock[] = "Cannot lock the lock file";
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
inline constexpr char kWaylandCapture[] =
    "Screen capture on Wayland shows only the windows of X11 programs, not the whole desktop. "
    "To broadcast the whole desktop, log in to an X11 session (choose \"on Xorg\" at the login "
    "screen).";
}  // namespace Messages
