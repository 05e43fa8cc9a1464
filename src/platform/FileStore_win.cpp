#include "messages/Messages.h"
#include "platform/FileStore.h"

#include <windows.h>
#include <algorithm>
#include <string>
#include <utility>

#include "unicode/UnicodeText.h"

namespace {

// Large reads and writes go in pieces: ReadFile and WriteFile take a 32-bit count.
constexpr std::size_t kPiece = 1u << 30;

std::string describe(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0) return Messages::systemError(error);
    std::string description =
        UnicodeText::toUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
    LocalFree(text);
    return description;
}

FileError failure(FileError::Stage stage, DWORD error) { return FileError(stage, describe(error)); }

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // Closes now, so that a failure to close can be reported.
    bool close() { return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE handle_;
};

// Writing in place used to refuse a folder, a read-only, hidden or system file, and a file that
// another process holds open; writing beside it and renaming would not, so they are refused here.
void refuseUnwritable(const std::filesystem::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return;
        throw failure(FileError::Stage::Create, error);
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                      FILE_ATTRIBUTE_SYSTEM)) {
        throw failure(FileError::Stage::Create, ERROR_ACCESS_DENIED);
    }
    Handle probe(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe) throw failure(FileError::Stage::Create, GetLastError());
}

bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto piece = static_cast<DWORD>(std::min(bytes.size(), kPiece));
        if (!WriteFile(file, bytes.data(), piece, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

std::string FileStore::readAll(const std::filesystem::path& file) {
    Handle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) throw failure(FileError::Stage::Open, GetLastError());
    // A pipe or a device in the file's place could keep the start waiting or never end.
    if (GetFileType(handle.get()) != FILE_TYPE_DISK) {
        throw failure(FileError::Stage::Open, ERROR_BAD_FILE_TYPE);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.get(), &info)) {
        throw failure(FileError::Stage::Open, GetLastError());
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        throw failure(FileError::Stage::Open, ERROR_DIRECTORY);
    }
    const std::uintmax_t size =
        (static_cast<std::uintmax_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > kMaxFileBytes) throw failure(FileError::Stage::Open, ERROR_FILE_TOO_LARGE);
    // No further than the size found now, so a file that grows meanwhile stays within the limit.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const auto piece = static_cast<DWORD>(std::min(bytes.size() - done, kPiece));
        if (!ReadFile(handle.get(), bytes.data() + done, piece, &got, nullptr)) {
            throw failure(FileError::Stage::Open, GetLastError());
        }
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

void FileStore::replace(const std::filesystem::path& file, std::string_view bytes) {
    refuseUnwritable(file);

    // One instance per session, so the process id keeps the name apart from other sessions.
    std::filesystem::path temporary = file;
    temporary += L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    Handle handle(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) throw failure(FileError::Stage::Create, GetLastError());
    bool written = writeAll(handle.get(), bytes) && FlushFileBuffers(handle.get());
    DWORD error = GetLastError();
    if (!handle.close() && written) {
        written = false;
        error = GetLastError();
    }
    if (!written) {
        DeleteFileW(temporary.c_str());
        throw failure(FileError::Stage::Write, error);
    }
    // ReplaceFileW would keep the old file's permissions, but one of its failures leaves neither
    // file under the old name; a rename over the old file either happens whole or not at all.
    if (!MoveFileExW(temporary.c_str(), file.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
        DeleteFileW(temporary.c_str());
        throw failure(FileError::Stage::Create, error);
    }
}

void FileStore::makeFolders(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw FileError(FileError::Stage::Create, error.message());
}
