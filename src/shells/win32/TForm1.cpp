#include "shells/win32/TForm1.h"

#include <stdexcept>
#include <utility>

#include "messages/Messages.h"
#include "shells/win32/Application.h"
#include "shells/win32/MessageDialog.h"
#include "shells/win32/ResourceIds.h"
#include "shells/win32/WideText.h"
#include "shells/win32/WindowDpi.h"
#include "shells/win32/WindowOwner.h"

namespace {

const wchar_t kFormClass[] = L"TForm1";
const wchar_t kPlayerClass[] = L"TPasLibVlcPlayer";

// The window was laid out for Tahoma at 8 points (11 pixels, 13 pixels of text height) on a
// 96 dpi screen; it grows with the screen's dpi and with the text height the font really has.
constexpr int kFontPixels = 11;
constexpr int kDesignTextHeight = 13;
constexpr SIZE kDesignClientSize{807, 234};
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

void registerClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HICON icon) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

// Of the start requests Windows passes (from a shortcut's "Run" setting), "maximised" (3) and
// "minimised" (7) decide how the window shows the first time; any other leaves it as it is.
int firstShowCommand(int startRequest) {
    switch (startRequest) {
        case SW_SHOWMAXIMIZED:
            return SW_SHOWMAXIMIZED;
        case SW_SHOWMINNOACTIVE:
            return SW_SHOWMINIMIZED;
        default:
            return SW_SHOW;
    }
}

}  // namespace

TForm1::TForm1(Application& application, TPasLibVlc& library, const OptionFileLocation& optionFile,
               int showCommand)
    : application_(application),
      ImageList1(application.instance(), {IDI_TRAY0, IDI_TRAY1, IDI_TRAY2}),
      TrayIcon1(application, ImageList1),
      firstShowCommand_(firstShowCommand(showCommand)),
      loop_(application.instance()),
      form_(library, *this, loop_, optionFile,
            [this]() -> CaptureSource& { return screenCapture_; }) {
    const HINSTANCE instance = application_.instance();
    registerClass(instance, kFormClass, &WindowOwner::procedure<TForm1>, application_.icon());
    registerClass(instance, kPlayerClass, &DefWindowProcW, nullptr);

    // Owned by the application's window, so the window has no taskbar button of its own. The
    // system picks the place once, now; the window keeps it across hiding and showing.
    handle_ = CreateWindowExW(0, kFormClass, WideText::fromUtf8(Messages::kFormCaption).c_str(),
                              kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, application_.handle(),
                              LoadMenuW(instance, MAKEINTRESOURCEW(IDM_MAINMENU1)), instance, this);
    if (!handle_) throw std::runtime_error(Messages::kCannotCreateConfigurationWindow);
    window_.reset(handle_);

    RECT client{};
    GetClientRect(handle_, &client);
    // A horizontal scroll bar keeps every line of the option list on one row.
    Memo1 = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                            WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE |
                                ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_WANTRETURN,
                            0, 0, client.right, client.bottom, handle_, nullptr, instance, nullptr);
    if (!Memo1) throw std::runtime_error(Messages::kCannotCreateEditor);
    layOut(WindowDpi::of(handle_), nullptr);
    // No limit on what the user types beyond the control's own.
    SendMessageW(Memo1, EM_SETLIMITTEXT, 0, 0);
    application_.setMainForm(handle_);

    PopupMenu1 = LoadMenuW(instance, MAKEINTRESOURCEW(IDM_POPUPMENU1));
    TrayIcon1.setHint(Messages::kTrayHintInitial);
    TrayIcon1.setPopupMenu(GetSubMenu(PopupMenu1, 0), handle_);
    TrayIcon1.OnClick = [this] { form_.TrayIcon1Click(); };
    TrayIcon1.show();

    form_.FormCreate();
}

TForm1::~TForm1() {
    // The window outlives the form's behaviour by a little: what it still receives goes to the
    // system's defaults.
    SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    DestroyMenu(PopupMenu1);
}

void TForm1::layOut(UINT dpi, const RECT* suggested) {
    Font font(
        CreateFontW(-MulDiv(kFontPixels, static_cast<int>(dpi), 96), 0, 0, 0, FW_NORMAL, FALSE,
                    FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"),
        &DeleteObject);
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ previousFont = SelectObject(screen, font.get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, previousFont);
    ReleaseDC(nullptr, screen);
    SendMessageW(Memo1, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    // The editor has let go of the old font now.
    font_ = std::move(font);

    if (suggested) {
        SetWindowPos(handle_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    const SIZE size =
        WindowDpi::windowSize({MulDiv(kDesignClientSize.cx, metrics.tmHeight, kDesignTextHeight),
                               MulDiv(kDesignClientSize.cy, metrics.tmHeight, kDesignTextHeight)},
                              kFormStyle, true, dpi);
    SetWindowPos(handle_, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::CongigClick() {
    Show();
    application_.Restore();
    application_.BringToFront();
}

void TForm1::Close1Click() { Close(); }

void TForm1::Show() {
    if (!visible_) {
        visible_ = true;
        ShowWindow(handle_, std::exchange(firstShowCommand_, SW_SHOW));
        application_.showTaskbarButton();
    }
    // Raising activates; a window that left the screen with the minimised application stays
    // off it until the application is restored.
    if (IsWindowVisible(handle_)) {
        SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
}

void TForm1::Hide() {
    visible_ = false;
    ShowWindow(handle_, SW_HIDE);
    application_.hideTaskbarButton();
}

void TForm1::Close() { application_.Terminate(); }

bool TForm1::FormSysCommand(WPARAM command) {
    // The whole 32-bit value: only a plain minimise hides the window. One with any of the four
    // low bits set minimises the application, as the system command handling of a main form does.
    const auto type = static_cast<DWORD>(command);
    if (type == SC_MINIMIZE) {
        Hide();
        return true;
    }
    if ((type & 0xFFF0) == SC_MINIMIZE) {
        application_.Minimize();
        return true;
    }
    return false;
}

LRESULT TForm1::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            MoveWindow(Memo1, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case WM_SETFOCUS:
            SetFocus(Memo1);
            return 0;
        case WM_DPICHANGED:
            // Windows suggests the place and size for the new monitor's scaling.
            layOut(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_COMMAND:
            // Menu commands carry no control window.
            if (lParam != 0) break;
            switch (LOWORD(wParam)) {
                case IDM_SAVE2:
                    form_.Save2Click();
                    return 0;
                case IDM_CONGIG:
                    CongigClick();
                    return 0;
                case IDM_CLOSE1:
                    Close1Click();
                    return 0;
            }
            break;
        case WM_SYSCOMMAND:
            if (FormSysCommand(wParam)) return 0;
            break;
        case WM_CLOSE:
            Close();
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::u16string TForm1::editorText() const {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(Memo1)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(Memo1, text.data(), static_cast<int>(text.size()))));
    return WideText::toU16(text);
}

bool TForm1::setEditorText(const std::u16string& text) {
    return SetWindowTextW(Memo1, WideText::of(text)) != FALSE;
}

void TForm1::setTrayPicture(TrayPicture picture) {
    TrayIcon1.setIconIndex(static_cast<int>(picture));
}

void TForm1::setTrayHint(const std::string& hint) { TrayIcon1.setHint(hint); }

void TForm1::showBox(BoxKind kind, const std::string& message) {
    MessageDialog::open(boxPlaces_.at(static_cast<std::size_t>(kind)),
                        kind == BoxKind::Error ? MB_ICONERROR : MB_ICONWARNING,
                        application_.Title(), message);
}

std::uintptr_t TForm1::videoWindow() {
    if (!playerWindow_) {
        // A child that is never shown: any video output the options select goes nowhere visible.
        playerWindow_ = CreateWindowExW(0, kPlayerClass, L"", WS_CHILD, 0, 0, 0, 0, handle_,
                                        nullptr, application_.instance(), nullptr);
    }
    return reinterpret_cast<std::uintptr_t>(playerWindow_);
}
