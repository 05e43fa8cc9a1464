#pragma once

// Texts the user sees, as the program words them.
namespace Messages {
inline constexpr char16_t kMemoryError[] = u"Memory error!";
inline constexpr char16_t kOnlyOneInstance[] = u"Allow only one instance of a program at one time!";
inline constexpr char16_t kTrayHintInitial[] = u"BFDeskcast";
inline constexpr char16_t kTrayHintStarted[] = u"Stop BFDeskcast";
inline constexpr char16_t kTrayHintStopped[] = u"Play BFDeskcast";
inline constexpr char kStreamWriteError[] = "Stream write error";
}  // namespace Messages
