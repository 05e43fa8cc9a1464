#include "platform/OptionFileLocation.h"

// The Windows build is one portable executable: its settings always travel with it.
OptionFileLocation OptionFileLocation::forExecutable(const std::filesystem::path& executable) {
    return OptionFileLocation(executable.parent_path() / "cfg.ini");
}
