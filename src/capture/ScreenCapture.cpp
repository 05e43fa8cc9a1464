#include "capture/ScreenCapture.h"

std::optional<CaptureSource::Media> ScreenCapture::open(
    const std::vector<std::u16string>& optionLines, Callbacks) {
    return Media{u"screen://", optionLines, wholeDesktop_};
}
