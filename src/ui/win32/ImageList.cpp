/*
 * Loads each listed icon resource at the system's small-icon size, keeps the handles in list
 * order, and destroys them all with the list.
 */
#include "ui/win32/ImageList.h"

ImageList::ImageList(HINSTANCE instance, std::initializer_list<int> resourceIds) {
    const int width = GetSystemMetrics(SM_CXSMICON);
    const int height = GetSystemMetrics(SM_CYSMICON);
    for (int id : resourceIds) {
        icons_.push_back(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON,
                                                       width, height, LR_DEFAULTCOLOR)));
    }
}

ImageList::~ImageList() {
    for (HICON icon : icons_) DestroyIcon(icon);
}
