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
