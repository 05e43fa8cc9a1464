#pragma once

#include <windows.h>
#include <initializer_list>
#include <vector>

// The tray's pictures from the executable's resources, addressed by index.
class ImageList {
public:
    ImageList(HINSTANCE instance, std::initializer_list<int> resourceIds);
    ~ImageList();
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    HICON at(int index) const { return icons_.at(static_cast<std::size_t>(index)); }

private:
    std::vector<HICON> icons_;
};
