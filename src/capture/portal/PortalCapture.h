#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include "capture/CaptureSettings.h"
#include "capture/CaptureSource.h"
#include "capture/FrameFeeder.h"
#include "capture/ScreenCapture.h"
#include "capture/portal/PipeWireStream.h"
#include "capture/portal/ScreenCastPortal.h"

// The desktop captured by the desktop itself, through its ScreenCast portal and PipeWire, as
// Wayland sessions require: the portal asks the user once which monitor to share (and remembers
// it), PipeWire carries the frames, and libvlc's "imem://" input takes them from a FrameFeeder
// with the rest of the option lines unchanged. The screen capture's own lines set the feeder:
// the pictures a second, the area, the cursor.
//
// The feeder outlives close(), so that libvlc, which reads it until its player has stopped,
// never reads freed memory; destroy this only after the player.
class PortalCapture : public QObject, public CaptureSource {
public:
    PortalCapture();
    ~PortalCapture() override;

    std::optional<Media> open(const std::vector<std::u16string>& optionLines,
                              Callbacks callbacks) override;
    void close() override;

private:
    void onStarted(int pipeWireRemote, quint32 node, const QString& restoreToken);
    void onStreamEvent(PipeWireStream::Event event);
    void fail(const std::string& sentence);

    ScreenCastPortal portal_;
    // Where the desktop has no screen sharing: libvlc's own capture, which sees only part of it.
    ScreenCapture withoutSharing_{false};
    CaptureSettings settings_;
    Callbacks callbacks_;
    std::unique_ptr<FrameFeeder> feeder_;
    std::unique_ptr<PipeWireStream> stream_;
    // From the start of the sharing to the first frame.
    QTimer firstFrameDue_;
    // A stream paused for longer has lost its source.
    QTimer pausedTooLong_;
    bool ready_ = false;
    // Bumped by every open and close: an event of an older stream is ignored.
    quint64 generation_ = 0;
};
