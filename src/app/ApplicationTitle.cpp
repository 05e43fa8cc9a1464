/*
 * Makes a title from an executable's file name: the part before the first dot (all of it when
 * there is none), with every character after the first lowercased.
 */
#include "app/ApplicationTitle.h"

#include <cwctype>

std::u16string ApplicationTitle::fromExecutable(const std::filesystem::path& executable) {
    std::u16string title = executable.filename().u16string();
    title = title.substr(0, title.find(u'.'));
    for (std::size_t i = 1; i < title.size(); ++i) {
        title[i] = static_cast<char16_t>(std::towlower(static_cast<wint_t>(title[i])));
    }
    return title;
}
