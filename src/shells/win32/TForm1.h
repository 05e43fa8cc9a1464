#pragma once

#include <windows.h>
#include <array>
#include <memory>
#include <type_traits>

#include "capture/ScreenCapture.h"
#include "form/DeskcastForm.h"
#include "form/FormView.h"
#include "shells/win32/ImageList.h"
#include "shells/win32/MessageDialog.h"
#include "shells/win32/TrayIcon.h"
#include "shells/win32/Win32EventLoop.h"

class Application;
class TPasLibVlc;

// The configuration window on Win32. It is created hidden, owned by the application's window, and
// carries the tray icon, its menu and the hidden window for libvlc's video; the behaviour behind
// them is DeskcastForm's.
class TForm1 : private FormView {
public:
    // `showCommand` is the request Windows passed at start: the first "Configure" shows the
    // window maximised or minimised when it asked for that.
    TForm1(Application& application, TPasLibVlc& library, const OptionFileLocation& optionFile,
           int showCommand);
    // Stops and releases the player, then removes the tray icon, then destroys the window: libvlc
    // may draw into the video window until it has stopped.
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    void CongigClick();
    void Close1Click();

private:
    friend class WindowOwner;
    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // True when the command was handled here and must not reach the system.
    bool FormSysCommand(WPARAM command);
    void Show();
    void Hide();
    void Close();
    // Lays the window out for the scaling of the monitor it is on; `suggested` is the place and
    // size Windows proposes after a move to a monitor with another.
    void layOut(UINT dpi, const RECT* suggested);

    std::u16string editorText() const override;
    bool setEditorText(const std::u16string& text) override;
    void setTrayPicture(TrayPicture picture) override;
    void setTrayHint(const std::string& hint) override;
    void showBox(BoxKind kind, const std::string& message) override;
    std::uintptr_t videoWindow() override;

    Application& application_;
    using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, decltype(&DeleteObject)>;
    // Destroyed after the window that uses it.
    Font font_{nullptr, &DeleteObject};
    // With the editor and the video window as its children; destroyed after the player.
    std::unique_ptr<std::remove_pointer_t<HWND>, decltype(&DestroyWindow)> window_{nullptr,
                                                                                   &DestroyWindow};
    HWND handle_ = nullptr;
    HWND Memo1 = nullptr;
    HWND playerWindow_ = nullptr;
    HMENU PopupMenu1 = nullptr;
    ImageList ImageList1;
    TrayIcon TrayIcon1;
    bool visible_ = false;
    int firstShowCommand_;
    // Where the boxes of each kind are shown.
    std::array<std::shared_ptr<MessageDialog::Place>, 2> boxPlaces_{
        std::make_shared<MessageDialog::Place>(), std::make_shared<MessageDialog::Place>()};
    Win32EventLoop loop_;
    ScreenCapture screenCapture_{true};
    // Last, so it is destroyed first: the broadcast stops before the tray icon and the windows go.
    DeskcastForm form_;
};
