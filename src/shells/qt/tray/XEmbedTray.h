#pragma once

// The XEmbed tray of the X screen that Qt shows on: the window that owns the screen's tray
// selection. An untrusted X connection (the X SECURITY extension's: "ssh -X", a cookie made by
// "xauth generate ... untrusted", some sandboxes) sees that window but may send it no event, the
// request to dock an icon included: the icon would never show, and nothing would say why.
namespace XEmbedTray {

enum class State { Absent, Reachable, Unreachable };
// Absent also where Qt has no X connection (Wayland), or when the tray went meanwhile.
State find();

}  // namespace XEmbedTray
