#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

// A file operation that failed; what() is the operating system's description of the cause.
class FileError : public std::runtime_error {
public:
    enum class Stage { Open, Create, Write };
    FileError(Stage stage, const std::string& description)
        : std::runtime_error(description), stage_(stage) {}
    Stage stage() const { return stage_; }

private:
    Stage stage_;
};

namespace FileStore {

// Hundreds of times any real option list, and as much as the Qt editor holds within a
// fraction of a second whatever the text's shape (bench/editor_load: one 1 MiB line took it
// seconds). Anything bigger is not an option list (a device, a log, a mistake) and would only
// cost memory and a frozen program.
inline constexpr std::uintmax_t kMaxFileBytes = 256 * 1024;

// The whole file in one piece; others may read it meanwhile but not write it. Only a regular
// file of at most kMaxFileBytes is read, and opening it never waits for a writer.
std::string readAll(const std::filesystem::path& file);
// Replaces the file's content in one step: a temporary file beside it is written, flushed and
// then put in its place, so a failure leaves the old content whole. A read-only file is
// refused as if it were being overwritten in place.
void replace(const std::filesystem::path& file, std::string_view bytes);
// Makes the folder and any missing folder above it; those it makes are private to the user.
void makeFolders(const std::filesystem::path& folder);

}  // namespace FileStore
