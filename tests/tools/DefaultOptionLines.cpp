// Prints the option lines the program uses when it has no option file, as UTF-8 with the CR LF
// breaks the file would hold, so that the scripted tests take them from the program itself.
#include <cstdio>

#include "options/OptionList.h"
#include "unicode/UnicodeText.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main() {
#ifdef _WIN32
    // The C runtime would turn each LF into a second CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const std::string text = UnicodeText::toUtf8(OptionList::defaults().text());
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
