#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "stream/LibVlcApi.h"
#include "stream/LibVlcLog.h"

// The process's one libvlc. Nothing is loaded until a player first needs the instance; from then
// on the library stays loaded and the instance lives until this object is destroyed, which must
// come after every player has been destroyed.
class TPasLibVlc {
public:
    explicit TPasLibVlc(std::filesystem::path executableFolder);
    ~TPasLibVlc();
    TPasLibVlc(const TPasLibVlc&) = delete;
    TPasLibVlc& operator=(const TPasLibVlc&) = delete;

    // Loads and binds libvlc and creates the instance if none exists yet; throws UserError with
    // the reason when that fails. A library that was loaded but lacks a function is not looked up
    // again, so that failure repeats.
    libvlc_instance_t* instance();
    // The bound functions; throws std::bad_optional_access before instance() has succeeded.
    const LibVlcApi& api() const { return api_.value(); }
    // libvlc's recent warnings and errors, taken from the creation of the instance on.
    LibVlcLog& log() { return log_; }

private:
    std::filesystem::path executableFolder_;
    void* library_ = nullptr;
    std::optional<LibVlcApi> api_;
    std::string bindFailure_;
    libvlc_instance_t* instance_ = nullptr;
    LibVlcLog log_;
};
