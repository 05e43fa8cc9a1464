#pragma once

#include <windows.h>

// The dots per inch a window is drawn at. The executable declares itself aware of each monitor's
// scaling, so a window lays itself out for the monitor it is on, and lays itself out again when
// it moves to another. Windows before 10 (version 1607) lack the functions per window: there
// the whole screen's setting counts, as it did for every window then.
namespace WindowDpi {

UINT of(HWND window);
// The outer size of a window whose client area is `client` pixels at `dpi`.
SIZE windowSize(SIZE client, DWORD style, bool menu, UINT dpi);

}  // namespace WindowDpi
