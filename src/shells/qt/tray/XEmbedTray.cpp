#include "shells/qt/tray/XEmbedTray.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <string>

// Last: Xlib's macros (Status, None, Bool) clash with Qt's names.
#include <X11/Xlib.h>

namespace {
Window trayOwner(Display* display) {
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False));
}

// Sends the tray an event that no tray acts on (a client message of a type of our own) and waits
// for the server's answer: the same check the server makes of a dock request.
bool maySendTo(xcb_connection_t* connection, Display* display, Window tray) {
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = tray;
    message.type = XInternAtom(display, "_BFDESKCAST_REACH", False);
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_send_event_checked(connection, false, tray, XCB_EVENT_MASK_NO_EVENT,
                                           reinterpret_cast<const char*>(&message)));
    const bool sent = error == nullptr;
    std::free(error);
    return sent;
}
}  // namespace

XEmbedTray::State XEmbedTray::find() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return State::Absent;
    const Window tray = trayOwner(display);
    if (tray == None) return State::Absent;
    // Asked once a second for as long as the program runs: the tray is sent its event once.
    static Window reached = None;
    if (tray == reached) return State::Reachable;
    if (maySendTo(x11->connection(), display, tray)) {
        reached = tray;
        return State::Reachable;
    }
    // A tray that has just gone gives the same error as one this connection may not reach.
    return trayOwner(display) == tray ? State::Unreachable : State::Absent;
}
