/*
 * Receives one monitor's frames over a PipeWire connection handed in as a descriptor, and copies
 * the newest buffer of each batch into a FrameFeeder. The constructor builds a thread loop, a
 * context, a core and a stream, all held in PipeWireParts, and registers the static event tables
 * with the parts as their user data. It then connects the stream with a format offer. From then on
 * PipeWire's own thread calls onParamChanged once a format is settled, onProcess for each batch of
 * buffers, and onStateChanged or onCoreError to pass events to the listener. The destructor of the
 * parts detaches the listeners under the loop lock before it stops the thread.
 */
#include "capture/portal/PipeWireStream.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "messages/Messages.h"

// State shared by the constructing thread and PipeWire's callbacks; `format` is written by
// onParamChanged and read by onProcess, both on the loop's thread.
struct PipeWireParts {
    FrameFeeder* feeder = nullptr;
    PipeWireStream::Listener listener;
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook coreListener{};
    spa_hook streamListener{};
    spa_video_info_raw format{};
    // Set once FirstFrame or OffArea has been told, so the listener hears only one of the two.
    bool sawFrame = false;
    // True after the first STREAMING state, so the PAUSED that comes before it during start-up is
    // not reported.
    bool streamed = false;

    // Copes with parts left half built by a throwing constructor: each step is undone only when
    // its member was made.
    ~PipeWireParts() {
        if (!loop) return;
        pw_thread_loop_lock(loop);
        // No event of a stream that is being taken apart reaches the listener.
        if (stream) {
            spa_hook_remove(&streamListener);
            pw_stream_destroy(stream);
        }
        if (core) {
            spa_hook_remove(&coreListener);
            pw_core_disconnect(core);
        }
        pw_thread_loop_unlock(loop);
        pw_thread_loop_stop(loop);
        // The context is destroyed only after the loop's thread has stopped, since that thread
        // runs the context's loop.
        if (context) pw_context_destroy(context);
        pw_thread_loop_destroy(loop);
    }
};

namespace {

constexpr std::uint32_t kBytesPerPixel = 4;

// Must run right after the failing call, before anything else can change errno.
std::string errorText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Whether the chunk's rows lie within the buffer's memory: a compositor's bad numbers must not
// make us read past it.
bool rowsInside(const spa_data& data, std::uint32_t width, std::uint32_t height,
                std::uint32_t stride) {
    // Computed in 64 bits, so the offset plus stride times rows cannot wrap; the last row counts
    // only its pixels, not a full stride. Example: 1920x1080, stride 7680, offset 0 gives
    // 7680*1079 + 7680 = 8,294,400 bytes, which must not exceed maxsize.
    const std::uint64_t offset = data.chunk->offset;
    const std::uint64_t needed =
        offset + static_cast<std::uint64_t>(stride) * (height - 1) + std::uint64_t{width} * 4;
    // A zero width or height fails here, as it does while no format has been parsed yet and
    // `format` is still all zero.
    return width > 0 && height > 0 && stride >= width * kBytesPerPixel && needed <= data.maxsize;
}

// Drains every queued buffer and hands each older one straight back, so only the newest is copied
// and a slow copy never lets a backlog build.
void onProcess(void* data) {
    auto& parts = *static_cast<PipeWireParts*>(data);
    pw_buffer* newest = nullptr;
    while (pw_buffer* next = pw_stream_dequeue_buffer(parts.stream)) {
        if (newest) pw_stream_queue_buffer(parts.stream, newest);
        newest = next;
    }
    // No buffer was waiting: there is nothing to copy or return.
    if (!newest) return;
    const spa_data& plane = newest->buffer->datas[0];
    const std::uint32_t width = parts.format.size.width;
    const std::uint32_t height = parts.format.size.height;
    // A chunk without a picture (only the cursor moved) or one marked as garbled is skipped.
    const bool picture = plane.data != nullptr && plane.chunk->size > 0 &&
                         (plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) == 0;
    // Without a positive stride from the chunk, rows are taken as tightly packed: 1920 pixels give
    // 7680 bytes.
    const std::uint32_t stride = plane.chunk->stride > 0
                                     ? static_cast<std::uint32_t>(plane.chunk->stride)
                                     : width * kBytesPerPixel;
    if (picture && rowsInside(plane, width, height, stride)) {
        // The fourth byte is not told apart: RGBA reaches the feeder as Rgbx, and BGRA as Bgrx.
        const bool redFirst = parts.format.format == SPA_VIDEO_FORMAT_RGBx ||
                              parts.format.format == SPA_VIDEO_FORMAT_RGBA;
        // The chunk's offset is applied here, so the feeder receives a pointer to the first row.
        const auto stored = parts.feeder->put(
            static_cast<const std::uint8_t*>(plane.data) + plane.chunk->offset,
            static_cast<int>(width), static_cast<int>(height), stride,
            redFirst ? FrameFeeder::PixelOrder::Rgbx : FrameFeeder::PixelOrder::Bgrx);
        // Only a result other than Next counts, and only once per stream.
        if (!parts.sawFrame && stored != FrameFeeder::Stored::Next) {
            parts.sawFrame = true;
            parts.listener(stored == FrameFeeder::Stored::First ? PipeWireStream::Event::FirstFrame
                                                                : PipeWireStream::Event::OffArea);
        }
    }
    // Every dequeued buffer goes back to PipeWire, also a skipped one, or the stream's pool would
    // shrink with each frame left out.
    pw_stream_queue_buffer(parts.stream, newest);
}

// Once the format is settled: buffers in memory that we can map, nothing on the GPU.
void onParamChanged(void* data, std::uint32_t id, const spa_pod* param) {
    // Anything other than a raw video format is ignored; an accepted one is stored in `format` for
    // onProcess.
    auto& parts = *static_cast<PipeWireParts*>(data);
    if (param == nullptr || id != SPA_PARAM_Format) return;
    std::uint32_t mediaType = 0;
    std::uint32_t mediaSubtype = 0;
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 ||
        mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw ||
        spa_format_video_raw_parse(param, &parts.format) < 0) {
        return;
    }
    // Restricts buffers to plain memory or memfd, which MAP_BUFFERS maps into `plane.data`, so
    // onProcess can read the bytes directly.
    std::uint8_t space[256];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(space, sizeof space);
    const spa_pod* buffers = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    pw_stream_update_params(parts.stream, &buffers, 1);
}

void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char*) {
    auto& parts = *static_cast<PipeWireParts*>(data);
    switch (state) {
        case PW_STREAM_STATE_STREAMING:
            parts.streamed = true;
            parts.listener(PipeWireStream::Event::Streaming);
            break;
        case PW_STREAM_STATE_PAUSED:
            // Every stream passes through paused on its way to streaming.
            if (parts.streamed) parts.listener(PipeWireStream::Event::Paused);
            break;
        case PW_STREAM_STATE_ERROR:
        case PW_STREAM_STATE_UNCONNECTED:
            parts.listener(PipeWireStream::Event::Ended);
            break;
        default:
            break;
    }
}

// Only errors about the core object itself end the stream; an error naming any other id is
// ignored.
void onCoreError(void* data, std::uint32_t id, int, int, const char*) {
    if (id == PW_ID_CORE) static_cast<PipeWireParts*>(data)->listener(PipeWireStream::Event::Ended);
}

pw_stream_events streamEvents() {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = onStateChanged;
    events.param_changed = onParamChanged;
    events.process = onProcess;
    return events;
}

pw_core_events coreEvents() {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.error = onCoreError;
    return events;
}

// Built once at static initialisation; the hooks point at these tables, so they must outlive every
// stream.
const pw_stream_events kStreamEvents = streamEvents();
const pw_core_events kCoreEvents = coreEvents();

// The four orders of four bytes a pixel that a desktop shares in memory, at any size.
const spa_pod* formatOffer(spa_pod_builder& builder, double maxFps) {
    spa_rectangle size{1920, 1080};
    spa_rectangle smallest{1, 1};
    spa_rectangle largest{16384, 16384};
    const auto most = static_cast<std::uint32_t>(std::ceil(maxFps));
    spa_fraction anyRate{0, 1};
    spa_fraction rate{most, 1};
    spa_fraction slowest{1, 1};
    spa_fraction fastest{most, 1};
    return static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                               SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &smallest, &largest),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&anyRate), SPA_FORMAT_VIDEO_maxFramerate,
        SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)));
}

}  // namespace

PipeWireStream::PipeWireStream(int remote, std::uint32_t node, double maxFps, FrameFeeder& feeder,
                               Listener listener)
    : parts_(std::make_unique<PipeWireParts>()) {
    // Process-wide and cheap; PipeWire counts the calls.
    pw_init(nullptr, nullptr);
    PipeWireParts& parts = *parts_;
    parts.feeder = &feeder;
    parts.listener = std::move(listener);
    parts.loop = pw_thread_loop_new("bfdeskcast-capture", nullptr);
    if (!parts.loop) {
        // The descriptor is not yet PipeWire's, so it is closed here before throwing.
        close(remote);
        throw std::runtime_error(errorText(Messages::kPipeWireCannotMakeThread));
    }
    parts.context = pw_context_new(pw_thread_loop_get_loop(parts.loop), nullptr, 0);
    if (!parts.context || pw_thread_loop_start(parts.loop) < 0) {
        close(remote);
        throw std::runtime_error(errorText(Messages::kPipeWireCannotStart));
    }
    // The loop's thread already runs, so the lock keeps it from dispatching events of the core and
    // stream before their listeners and the parts are in place.
    pw_thread_loop_lock(parts.loop);
    // Takes the descriptor over, also when it fails.
    parts.core = pw_context_connect_fd(parts.context, remote, nullptr, 0);
    // Collected and thrown only after the unlock, so the lock is released before parts_ is
    // destroyed during unwinding, whose destructor takes it again.
    std::string failure;
    if (!parts.core) {
        failure = errorText(Messages::kPipeWireCannotConnect);
    } else {
        pw_core_add_listener(parts.core, &parts.coreListener, &kCoreEvents, &parts);
        parts.stream =
            pw_stream_new(parts.core, "BFDeskcast",
                          pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                            "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
        if (!parts.stream) failure = errorText(Messages::kPipeWireCannotMakeStream);
    }
    if (parts.stream) {
        // Added before the connect, so the first state and param events already reach the parts.
        pw_stream_add_listener(parts.stream, &parts.streamListener, &kStreamEvents, &parts);
        std::uint8_t space[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(space, sizeof space);
        const spa_pod* offer = formatOffer(builder, maxFps);
        // INPUT: this side consumes frames; AUTOCONNECT links the stream to `node`, and
        // MAP_BUFFERS makes `plane.data` point into mapped memory.
        const int result = pw_stream_connect(
            parts.stream, PW_DIRECTION_INPUT, node,
            static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
            &offer, 1);
        if (result < 0) {
            // pw_stream_connect returns a negative errno, hence strerror(-result) rather than
            // errno.
            failure = std::string("PipeWire cannot connect the stream: ") + std::strerror(-result);
        }
    }
    pw_thread_loop_unlock(parts.loop);
    if (!failure.empty()) throw std::runtime_error(failure);
}

// Defaulted here, where PipeWireParts is complete; its destructor does the teardown.
PipeWireStream::~PipeWireStream() = default;
