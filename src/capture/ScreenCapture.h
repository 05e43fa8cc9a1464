#pragma once

#include "capture/CaptureSource.h"

// libvlc's own capture of the screen ("screen://"), set by the option lines as they stand.
class ScreenCapture : public CaptureSource {
public:
    // `wholeDesktop`: whether libvlc's capture sees the whole desktop in this session.
    explicit ScreenCapture(bool wholeDesktop) : wholeDesktop_(wholeDesktop) {}

    std::optional<Media> open(const std::vector<std::u16string>& optionLines,
                              Callbacks callbacks) override;
    void close() override {}

private:
    bool wholeDesktop_;
};
