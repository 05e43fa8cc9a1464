#pragma once

#include <windows.h>
#include <mutex>

#include "ui/DeskcastForm.h"
#include "ui/FormView.h"
#include "ui/win32/ImageList.h"
#include "ui/win32/TrayIcon.h"

class Application;
class TPasLibVlc;

// The configuration window on Win32. It is created hidden, owned by the application's window, and
// carries the tray icon, its menu and the hidden player window; the behaviour behind them is
// DeskcastForm's.
class TForm1 : private FormView {
public:
    // `showCommand` is the request Windows passed at start: the first "Configure" shows the
    // window maximised or minimised when it asked for that.
    TForm1(Application& application, TPasLibVlc& library, const OptionFileLocation& optionFile,
           int showCommand);
    // Destroys the window, then stops and releases the player, then removes the tray icon.
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    void CongigClick();
    void Close1Click();

private:
    friend class WindowOwner;
    static LRESULT CALLBACK playerWindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam);
    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // True when the command was handled here and must not reach the system.
    bool FormSysCommand(WPARAM command);
    void Show();
    void Hide();
    void Close();

    std::u16string editorText() const override;
    bool setEditorText(const std::u16string& text) override;
    void setTrayPicture(int index) override;
    void setTrayHint(const std::u16string& hint) override;
    void showErrorBox(const std::string& message) override;
    void setWatchTimer(bool running) override;
    std::uintptr_t videoWindow() override;
    void postPlayerEvent(int eventType) override;

    Application& application_;
    HFONT font_ = nullptr;
    HWND handle_ = nullptr;
    HWND Memo1 = nullptr;
    // Read by libvlc's threads when they post an event; the lock keeps a post from racing the
    // window's destruction.
    std::mutex playerWindowLock_;
    HWND PasLibVlcPlayer1 = nullptr;
    HMENU PopupMenu1 = nullptr;
    ImageList ImageList1;
    TrayIcon TrayIcon1;
    bool visible_ = false;
    int firstShowCommand_;
    // Last, so it is destroyed first: the broadcast stops before the tray icon goes.
    DeskcastForm form_;
};
