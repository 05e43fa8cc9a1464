// BFDeskcast: a tray icon whose left click starts or stops broadcasting the screen.
#include <windows.h>
#include <exception>
#include <optional>
#include <string_view>

#include "form/ApplicationTitle.h"
#include "messages/Messages.h"
#include "platform/ExecutablePath.h"
#include "platform/InstanceMarker.h"
#include "platform/OptionFileLocation.h"
#include "shells/win32/Application.h"
#include "shells/win32/MessageDialog.h"
#include "shells/win32/ResourceIds.h"
#include "shells/win32/TForm1.h"
#include "shells/win32/WideText.h"
#include "stream/TPasLibVlc.h"

namespace {

std::u16string loadString(HINSTANCE instance, UINT id) {
    const wchar_t* text = nullptr;
    // With no buffer LoadStringW points into the resource itself, which has no terminating null.
    const int length = LoadStringW(instance, id, reinterpret_cast<wchar_t*>(&text), 0);
    return WideText::toU16(std::wstring_view(text, length > 0 ? length : 0));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    try {
        const std::filesystem::path executable = ExecutablePath::get();
        Application application(instance, ApplicationTitle::fromExecutable(executable));

        const InstanceMarker::Outcome marker = InstanceMarker::create();
        switch (marker.result) {
            case InstanceMarker::Result::Failed:
                MessageDialog::plain(nullptr, application.Title(),
                                     WideText::toU16(WideText::fromUtf8(
                                         Messages::instanceMarkerFailed(marker.reason))));
                return 0;
            // The resource holds Messages::kOnlyOneInstance, where a translation can replace it.
            case InstanceMarker::Result::AlreadyExists:
                MessageDialog::plain(nullptr, application.Title(),
                                     loadString(instance, IDS_ONLY_ONE_INSTANCE));
                return 0;
            case InstanceMarker::Result::Created:
                break;
        }

        // Declared in this order so that the form, and with it the player, goes first and the
        // libvlc instance last.
        std::optional<TPasLibVlc> libVlc(std::in_place, executable.parent_path());
        std::optional<TForm1> form;
        application.setSessionEndHandler([&] {
            form.reset();
            libVlc.reset();
        });
        form.emplace(application, *libVlc, OptionFileLocation::forExecutable(executable),
                     showCommand);
        return application.Run();
    } catch (const std::exception& error) {
        MessageDialog::error(nullptr,
                             WideText::toU16(WideText::fromUtf8(Messages::kApplicationError)),
                             error.what());
        return 1;
    }
}
