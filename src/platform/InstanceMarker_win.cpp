#include "platform/InstanceMarker.h"

#include <windows.h>

// A file mapping backed by the paging file, never mapped: only its name counts. The handle is
// deliberately never closed, so the name lives exactly as long as this process. Without a
// namespace prefix the name belongs to the logon session, so each session runs its own instance.
InstanceMarker::Outcome InstanceMarker::create() {
    const HANDLE marker = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 32,
                                             L"Brightfold Deskcast");
    if (!marker) return {Result::Failed};
    return {GetLastError() == ERROR_ALREADY_EXISTS ? Result::AlreadyExists : Result::Created};
}
