// A Windows-side helper for the end-to-end tests: it looks at and pokes the program's windows from
// inside the same Wine session, where the X server sees only pixels.
//
//   wine_probe hold KIND NAME       creates a mutex, event or file mapping of that name, prints
//                                   "held" and keeps it until standard input closes
//   wine_probe run SHOW PROGRAM     starts PROGRAM with the show request SHOW (decimal), as a
//                                   shortcut set to run maximised or minimised does, and exits
//                                   with its exit code
//   wine_probe dialog CAPTION       waits for a message box with that caption and prints its
//                                   text, whether it shows an icon, and its buttons
//   wine_probe place CAPTION        waits for a message box with that caption and prints its
//                                   place, the screen's size and how many such boxes show
//   wine_probe press CAPTION        presses the default button of that message box and waits
//                                   until the box is gone
//   wine_probe window CLASS         prints the state of the program's top-level window of that
//                                   class and of its owner
//   wine_probe syscommand CLASS N   sends WM_SYSCOMMAND with N (decimal) to that window
//   wine_probe close CLASS          sends WM_CLOSE to the top-level window of that class, as
//                                   another program or the taskbar may
//   wine_probe menu                 prints whether a pop-up menu is open
//   wine_probe editor CLASS         prints the text of the edit control in that window, as is
//   wine_probe append CLASS HEX...  puts the caret at the end of that edit control and types the
//                                   UTF-16 units given in hexadecimal there, as WM_CHAR
//   wine_probe font-height          prints the text height of the font the window is laid out for
//   wine_probe tooltips             prints the text of each tooltip on the screen
//   wine_probe untray               removes the program's tray icon from the notification area
//   wine_probe taskbar-created      broadcasts "TaskbarCreated", as a restarted shell does
//
// Exit code 0 on success, 1 when the window or box was not found in time, 2 on bad arguments.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr DWORD kWaitMs = 10000;

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

// WM_GETTEXT itself: GetWindowTextW would not ask a window of another process for its text.
std::wstring textOf(HWND window) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &length);
    std::wstring text(length + 1, L'\0');
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, kWaitMs, &length);
    text.resize(length);
    return text;
}

std::wstring classOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// Polls, as the program under test may not have created the window yet; with `shown`, also
// until it is visible, which a dialog becomes only once its controls exist.
HWND waitForWindow(const wchar_t* className, const wchar_t* caption, bool shown = false) {
    const DWORD start = GetTickCount();
    do {
        const HWND window = FindWindowW(className, caption);
        if (window && (!shown || IsWindowVisible(window))) return window;
        Sleep(50);
    } while (GetTickCount() - start < kWaitMs);
    return nullptr;
}

int hold(const std::wstring& kind, const wchar_t* name) {
    HANDLE object = nullptr;
    if (kind == L"mutex") {
        object = CreateMutexW(nullptr, FALSE, name);
    } else if (kind == L"event") {
        object = CreateEventW(nullptr, TRUE, FALSE, name);
    } else if (kind == L"mapping") {
        object = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 32, name);
    } else {
        return 2;
    }
    if (!object) {
        std::printf("failed %lu\n", GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    char buffer[64];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got) {
    }
    CloseHandle(object);
    return 0;
}

int run(const wchar_t* show, const wchar_t* program) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(std::wcstoul(show, nullptr, 10));
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\"";
    if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("failed %lu\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}

int boxesCaptioned(const wchar_t* caption) {
    struct Search {
        const wchar_t* caption;
        int count;
    } search{caption, 0};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* search = reinterpret_cast<Search*>(parameter);
            if (IsWindowVisible(window) && classOf(window) == L"#32770" &&
                textOf(window) == search->caption) {
                ++search->count;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.count;
}

int dialog(const wchar_t* caption) {
    const HWND box = waitForWindow(L"#32770", caption, true);
    if (!box) return 1;
    std::string text;
    bool icon = false;
    std::string buttons;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        const std::wstring kind = classOf(child);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (_wcsicmp(kind.c_str(), L"Static") == 0) {
            if ((style & SS_TYPEMASK) == SS_ICON) {
                // The box keeps its icon control when it shows no icon, just empty.
                icon = icon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
            } else {
                text += utf8(textOf(child));
            }
        } else if (_wcsicmp(kind.c_str(), L"Button") == 0) {
            buttons += (buttons.empty() ? "" : ",") + utf8(textOf(child));
        }
    }
    std::printf("text=%s\nicon=%d\nbuttons=%s\n", text.c_str(), icon ? 1 : 0, buttons.c_str());
    return 0;
}

int place(const wchar_t* caption) {
    const HWND box = waitForWindow(L"#32770", caption, true);
    if (!box) return 1;
    RECT rect{};
    GetWindowRect(box, &rect);
    std::printf("rect=%ld,%ld,%ld,%ld\nscreen=%d,%d\nboxes=%d\n", rect.left, rect.top, rect.right,
                rect.bottom, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                boxesCaptioned(caption));
    return 0;
}

int press(const wchar_t* caption) {
    const HWND box = waitForWindow(L"#32770", caption, true);
    if (!box) return 1;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // Returns once the box is gone, so that the next "dialog" cannot find it closing.
    const DWORD start = GetTickCount();
    while (IsWindow(box)) {
        if (GetTickCount() - start > kWaitMs) return 1;
        Sleep(20);
    }
    return 0;
}

int window(const wchar_t* className) {
    const HWND form = waitForWindow(className, nullptr);
    if (!form) return 1;
    const HWND owner = GetWindow(form, GW_OWNER);
    RECT client{};
    GetClientRect(form, &client);
    POINT origin{};
    ClientToScreen(form, &origin);
    std::printf(
        "visible=%d\niconic=%d\nzoomed=%d\nforeground=%d\nclient=%ldx%ld\n"
        "client_origin=%ld,%ld\n",
        IsWindowVisible(form) ? 1 : 0, IsIconic(form) ? 1 : 0, IsZoomed(form) ? 1 : 0,
        GetForegroundWindow() == form ? 1 : 0, client.right, client.bottom, origin.x, origin.y);
    // The editor's place in the client area: all of it, or something is cut or left bare.
    const HWND edit = FindWindowExW(form, nullptr, L"Edit", nullptr);
    RECT editor{};
    if (edit) {
        GetWindowRect(edit, &editor);
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&editor), 2);
    }
    std::printf("editor=%ld,%ld %ldx%ld\n", editor.left, editor.top, editor.right - editor.left,
                editor.bottom - editor.top);
    std::printf("owner_visible=%d\nowner_iconic=%d\nowner_title=%s\n",
                owner && IsWindowVisible(owner) ? 1 : 0, owner && IsIconic(owner) ? 1 : 0,
                owner ? utf8(textOf(owner)).c_str() : "");
    return 0;
}

int syscommand(const wchar_t* className, const wchar_t* value) {
    const HWND form = waitForWindow(className, nullptr);
    if (!form) return 1;
    SendMessageW(form, WM_SYSCOMMAND, std::wcstoul(value, nullptr, 10), 0);
    return 0;
}

int close(const wchar_t* className) {
    const HWND window = waitForWindow(className, nullptr);
    if (!window) return 1;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &ignored);
    return 0;
}

// The program's icon is its tray window's icon number 1.
int untray() {
    const HWND tray = waitForWindow(L"BFDeskcastTrayIcon", nullptr);
    if (!tray) return 1;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = tray;
    data.uID = 1;
    return Shell_NotifyIconW(NIM_DELETE, &data) ? 0 : 1;
}

BOOL CALLBACK printTooltip(HWND window, LPARAM) {
    if (_wcsicmp(classOf(window).c_str(), L"tooltips_class32") == 0 && IsWindowVisible(window)) {
        std::printf("tooltip=%s\n", utf8(textOf(window)).c_str());
    }
    return TRUE;
}

int tooltips() {
    EnumWindows(&printTooltip, 0);
    return 0;
}

int menu() {
    const HWND popup = FindWindowW(L"#32768", nullptr);
    std::printf("menu=%d\n", popup && IsWindowVisible(popup) ? 1 : 0);
    return 0;
}

int editor(const wchar_t* className) {
    const HWND form = waitForWindow(className, nullptr);
    const HWND edit = form ? FindWindowExW(form, nullptr, L"Edit", nullptr) : nullptr;
    if (!edit) return 1;
    const std::string text = utf8(textOf(edit));
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

// xdotool types a character outside the X keymap by remapping a key for a moment, and Wine may
// read the key after the mapping is gone; so the tests hand such text to the editor as the
// keyboard would have, one WM_CHAR for each unit, CR for Enter.
int append(const wchar_t* className, int count, wchar_t** units) {
    const HWND form = waitForWindow(className, nullptr);
    const HWND edit = form ? FindWindowExW(form, nullptr, L"Edit", nullptr) : nullptr;
    if (!edit) return 1;
    const LRESULT length = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
    SendMessageW(edit, EM_SETSEL, length, length);
    for (int i = 0; i < count; ++i) {
        SendMessageW(edit, WM_CHAR, std::wcstoul(units[i], nullptr, 16), 1);
    }
    return 0;
}

// Tahoma at 11 pixels for 96 dpi, as the configuration window asks for it at `dpi`.
int fontHeight(int dpi) {
    const HDC screen = GetDC(nullptr);
    const HFONT font = CreateFontW(-MulDiv(11, dpi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
    const HGDIOBJ previous = SelectObject(screen, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    std::printf("font_height=%ld\n", metrics.tmHeight);
    return 0;
}

int taskbarCreated() {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0,
                        SMTO_ABORTIFHUNG, kWaitMs, &ignored);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // The tests read the output byte for byte: no CR added before LF.
    _setmode(_fileno(stdout), _O_BINARY);
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"hold" && argc == 4) return hold(argv[2], argv[3]);
    if (command == L"run" && argc == 4) return run(argv[2], argv[3]);
    if (command == L"dialog" && argc == 3) return dialog(argv[2]);
    if (command == L"place" && argc == 3) return place(argv[2]);
    if (command == L"press" && argc == 3) return press(argv[2]);
    if (command == L"window" && argc == 3) return window(argv[2]);
    if (command == L"syscommand" && argc == 4) return syscommand(argv[2], argv[3]);
    if (command == L"close" && argc == 3) return close(argv[2]);
    if (command == L"untray" && argc == 2) return untray();
    if (command == L"taskbar-created" && argc == 2) return taskbarCreated();
    if (command == L"tooltips" && argc == 2) return tooltips();
    if (command == L"menu" && argc == 2) return menu();
    if (command == L"editor" && argc == 3) return editor(argv[2]);
    if (command == L"append" && argc >= 3) return append(argv[2], argc - 3, argv + 3);
    if (command == L"font-height" && argc == 3)
        return fontHeight(std::wcstol(argv[2], nullptr, 10));
    std::fprintf(stderr, "usage: see the top of WineProbe.cpp\n");
    return 2;
}
