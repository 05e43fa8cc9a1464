/*
 * Loads libvlc on the first call to instance(), binds its functions, creates the instance and
 * attaches the log. The destructor detaches the log before it releases the instance.
 */
#include "stream/TPasLibVlc.h"
#include "messages/Messages.h"

#include "messages/UserError.h"
#include "platform/LibVlcLoader.h"

TPasLibVlc::TPasLibVlc(std::filesystem::path executableFolder)
    : executableFolder_(std::move(executableFolder)) {}

TPasLibVlc::~TPasLibVlc() {
    if (!instance_) return;
    // libvlc's threads may still be logging; none of them may reach a log that is gone.
    log_.detach();
    api_->libvlc_release(instance_);
}

libvlc_instance_t* TPasLibVlc::instance() {
    if (instance_) return instance_;
    if (!library_) library_ = LibVlcLoader::load(executableFolder_);
    // A bind that failed once is not tried again: the stored reason is thrown anew, since the
    // library stays loaded.
    if (!bindFailure_.empty()) throw UserError(bindFailure_);
    if (!api_) {
        try {
            api_ = LibVlcApi::bind(library_);
        } catch (const UserError& missing) {
            bindFailure_ = missing.what();
            throw;
        }
    }
    // If creation fails, the library and the bound functions are kept, so a later call retries
    // only libvlc_new.
    instance_ = api_->libvlc_new(0, nullptr);
    if (!instance_) throw UserError(Messages::kCannotCreateInstance);
    log_.attach(*api_, instance_);
    return instance_;
}
