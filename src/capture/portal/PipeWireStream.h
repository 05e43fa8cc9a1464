#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "capture/FrameFeeder.h"

struct PipeWireParts;

// The desktop's frames of one monitor, received from PipeWire on its own thread and put into a
// FrameFeeder. Frames arrive in memory (no GPU buffers), four bytes a pixel; of those queued only
// the newest is copied.
class PipeWireStream {
public:
    enum class Event {
        FirstFrame,
        // The first frame showed that the capture area lies off the monitor.
        OffArea,
        // The desktop holds the frames back; a stream that stays so has lost its source.
        Paused,
        Streaming,
        // The stream or the connection to PipeWire has gone.
        Ended,
    };
    // Called on PipeWire's thread: hand the event on, and return.
    using Listener = std::function<void(Event)>;

    // Connects through `remote` (a PipeWire connection that the desktop opened for us; taken over
    // and closed here) to the stream `node`, asking for at most `maxFps` frames a second. Throws
    // std::runtime_error with PipeWire's reason when it cannot.
    PipeWireStream(int remote, std::uint32_t node, double maxFps, FrameFeeder& feeder,
                   Listener listener);
    // Returns once no callback of the stream runs any more.
    ~PipeWireStream();
    PipeWireStream(const PipeWireStream&) = delete;
    PipeWireStream& operator=(const PipeWireStream&) = delete;

private:
    std::unique_ptr<PipeWireParts> parts_;
};
