#include "shells/win32/ImageList.h"

#include <commctrl.h>

ImageList::ImageList(HINSTANCE instance, std::initializer_list<int> resourceIds) {
    for (int id : resourceIds) {
        HICON icon = nullptr;
        // The small-icon size at the screen's scaling (16 px at 100 %, 32 at 200 %): the image
        // of that size when the icon has one, else a larger one scaled down, never one stretched.
        LoadIconMetric(instance, MAKEINTRESOURCEW(id), LIM_SMALL, &icon);
        icons_.push_back(icon);
    }
}

ImageList::~ImageList() {
    for (HICON icon : icons_) DestroyIcon(icon);
}
