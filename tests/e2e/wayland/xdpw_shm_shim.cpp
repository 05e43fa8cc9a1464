// Test only: preloaded into xdg-desktop-portal-wlr 0.7.0 on a machine without a GPU.
//
// There wlroots renders with pixman, so each wlr-screencopy frame announces an SHM buffer and no
// DMA-BUF format, and xdpw 0.7.0 fails every Start ("unable to receive a valid format from
// wlr_screencopy"): its check for a DMA-BUF format compares the portal's own version where the
// screencopy protocol's was meant. Here every SHM format a frame announces is announced as a
// DMA-BUF format too. Having no GBM device, xdpw still gives PipeWire only SHM buffers, so the
// announced DMA-BUF format is never used. Machines with a GPU do not need this.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>

struct wl_proxy;

extern "C" const char* wl_proxy_get_class(wl_proxy* proxy);

namespace {

// zwlr_screencopy_frame_v1's listener, its events in the protocol's order (version 3).
struct FrameListener {
    void (*buffer)(void* data, wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height,
                   uint32_t stride);
    void (*flags)();
    void (*ready)();
    void (*failed)();
    void (*damage)();
    void (*linuxDmabuf)(void* data, wl_proxy* frame, uint32_t format, uint32_t width,
                        uint32_t height);
    void (*bufferDone)();
};

using AddListener = int (*)(wl_proxy*, void (**)(), void*);

// xdpw gives all its frames one listener; ours is that one with the buffer event wrapped.
const FrameListener* theirs = nullptr;
FrameListener ours;

uint32_t drmFormat(uint32_t shmFormat) {
    // The two formats wl_shm numbers on its own; its other codes are DRM fourccs already.
    if (shmFormat == 0) return 0x34325241;  // ARGB8888: 'AR24'
    if (shmFormat == 1) return 0x34325258;  // XRGB8888: 'XR24'
    return shmFormat;
}

void onBuffer(void* data, wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height,
              uint32_t stride) {
    theirs->linuxDmabuf(data, frame, drmFormat(format), width, height);
    theirs->buffer(data, frame, format, width, height, stride);
}

}  // namespace

extern "C" int wl_proxy_add_listener(wl_proxy* proxy, void (**implementation)(), void* data) {
    static const auto real =
        reinterpret_cast<AddListener>(dlsym(RTLD_NEXT, "wl_proxy_add_listener"));
    const auto* given = reinterpret_cast<const FrameListener*>(implementation);
    if (std::strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") != 0 ||
        given->linuxDmabuf == nullptr || (theirs != nullptr && given != theirs))
        return real(proxy, implementation, data);
    if (theirs == nullptr) {
        theirs = given;
        ours = *given;
        ours.buffer = onBuffer;
    }
    return real(proxy, reinterpret_cast<void (**)()>(&ours), data);
}
