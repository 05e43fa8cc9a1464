/*
 * Builds a title from the executable's file name: the part before its first dot, with everything
 * after the first character lowered.
 */
#include "form/ApplicationTitle.h"

#include "platform/TextCase.h"

std::u16string ApplicationTitle::fromExecutable(const std::filesystem::path& executable) {
    std::u16string title = executable.filename().u16string();
    // With no dot, find returns npos and the whole name stays; a leading dot leaves an empty
    // title.
    title = title.substr(0, title.find(u'.'));
    if (title.empty()) return title;
    return title.front() + TextCase::toLower(std::u16string_view(title).substr(1));
}
