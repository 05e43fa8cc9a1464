/*
 * Picks the capture for each start: the desktop's sharing only in a Wayland session whose callback
 * reports it offered, libvlc's capture otherwise; && keeps the callback from being called outside
 * Wayland.
 */
#include "capture/CaptureChooser.h"

CaptureChooser::CaptureChooser(bool waylandSession, std::function<bool()> screenSharingOffered,
                               CaptureSource& libVlcCapture, CaptureSource& desktopSharing)
    : waylandSession_(waylandSession),
      screenSharingOffered_(std::move(screenSharingOffered)),
      libVlcCapture_(libVlcCapture),
      desktopSharing_(desktopSharing) {}

CaptureSource& CaptureChooser::operator()() const {
    if (waylandSession_ && screenSharingOffered_()) return desktopSharing_;
    return libVlcCapture_;
}
