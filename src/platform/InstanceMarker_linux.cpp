#include "platform/InstanceMarker.h"

#include <unistd.h>
#include <string>

#include "messages/Messages.h"
#include "platform/SessionBusName.h"

// Last: Xlib defines Status, None, Bool and True as macros, which break headers read after it.
#include <X11/Xlib.h>

// The marker is a selection on the X server the program runs on, owned by a window of our own, as
// window managers and tray hosts mark themselves. Only the server knows which display names are
// itself: ":0", "unix/:0", ":00" and "localhost:0" all see the one selection there, and another
// server is another session. The server gives the selection up when our connection closes, also
// on a crash or kill -9, and no file is left anywhere that another user could take first. The
// selection's name carries the user, so that two users of one X server each run an instance.
//
// Without X (a Wayland session without XWayland) the marker is the program's name on the session
// bus: the bus that the icon's StatusNotifierItem lives on, so one instance per bus is one per
// place its icon can show. Under systemd that bus is the user's, shared by all of their logins.
namespace {

// The connection that holds the marker: never closed, as closing it would give the marker up.
// libxcb opens its socket close-on-exec, so no process we start keeps the marker after us.
Display* markerConnection = nullptr;

// Collects the first X error on one connection, where Xlib's default handler would end the
// process. Errors on any other connection go to the handler that was there before.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display_(display) {
        trapped = display;
        errorCode = 0;
        previous = XSetErrorHandler(record);
    }
    ~ErrorTrap() {
        XSetErrorHandler(previous);
        trapped = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits until the server has answered every request sent; then the text of the first error,
    // empty without one.
    std::string error() {
        XSync(display_, False);
        if (errorCode == 0) return "";
        char text[256] = "";
        XGetErrorText(display_, errorCode, text, sizeof text);
        return text;
    }

private:
    static int record(Display* display, XErrorEvent* event) {
        if (display != trapped) return previous ? previous(display, event) : 0;
        if (errorCode == 0) errorCode = event->error_code;
        return 0;
    }
    static inline Display* trapped = nullptr;
    static inline int errorCode = 0;
    static inline XErrorHandler previous = nullptr;
    Display* display_;
};

InstanceMarker::Outcome take(Display* display) {
    ErrorTrap trap(display);
    const std::string name = "_BFDESKCAST_INSTANCE_" + std::to_string(getuid());
    const Atom selection = XInternAtom(display, name.c_str(), False);
    if (const std::string error = trap.error(); !error.empty()) {
        return {InstanceMarker::Result::Failed, Messages::markerRefused(error)};
    }
    // Never mapped: it only names the owner.
    const Window window = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0,
                                        CopyFromParent, InputOnly, CopyFromParent, 0, nullptr);
    if (const std::string error = trap.error(); !error.empty()) {
        return {InstanceMarker::Result::Failed, Messages::markerCannotMakeWindow(error)};
    }
    // While the server is grabbed it serves no other client, so an instance starting at the same
    // moment cannot find the selection free between our look and our take.
    XGrabServer(display);
    const Window owner = XGetSelectionOwner(display, selection);
    if (owner == None) XSetSelectionOwner(display, selection, window, CurrentTime);
    XUngrabServer(display);
    if (const std::string error = trap.error(); !error.empty()) {
        return {InstanceMarker::Result::Failed, Messages::markerRefused(error)};
    }
    if (owner != None) return {InstanceMarker::Result::AlreadyExists};
    if (XGetSelectionOwner(display, selection) != window) {
        return {InstanceMarker::Result::Failed, Messages::markerTaken(name)};
    }
    return {InstanceMarker::Result::Created};
}

}  // namespace

InstanceMarker::Outcome InstanceMarker::create() {
    const std::string displayName = XDisplayName(nullptr);
    if (displayName.empty()) return SessionBusName::claim(BFDESKCAST_APP_ID);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {Result::Failed, Messages::markerCannotOpenDisplay(displayName)};
    const Outcome outcome = take(display);
    if (outcome.result == Result::Created) {
        markerConnection = display;
    } else {
        XCloseDisplay(display);
    }
    return outcome;
}
