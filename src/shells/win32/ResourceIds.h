#pragma once

// Shared by the resource script and the code, so plain macros. The program icon is the named
// resource MAINICON, which sorts first and so is the one the shell shows for the executable.
#define IDI_TRAY0 101
#define IDI_TRAY1 102
#define IDI_TRAY2 103

#define IDM_MAINMENU1 201
#define IDM_POPUPMENU1 202

#define IDM_SAVE2 301
#define IDM_CONGIG 302
#define IDM_CLOSE1 303

#define IDS_ONLY_ONE_INSTANCE 401
