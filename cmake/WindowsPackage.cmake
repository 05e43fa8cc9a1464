# A release for Windows users: `cpack` in the build folder makes BFDeskcast-<version>-win64.zip
# with the executable, a README.txt and the licence texts of what the executable carries, all
# text in Windows line ends so that Notepad shows it right.
set(release_texts ${CMAKE_BINARY_DIR}/release-texts)
configure_file(res/windows/README.txt ${release_texts}/README.txt @ONLY NEWLINE_STYLE CRLF)

# The executable links the C runtime, winpthreads, libstdc++ and libgcc statically: their
# licences come from the cross compiler's own packages.
function(bfdeskcast_licence_text source name)
    file(READ ${source} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${release_texts}/licenses/${name} "${text}")
endfunction()
bfdeskcast_licence_text(${PROJECT_SOURCE_DIR}/LICENSE BFDeskcast.txt)
bfdeskcast_licence_text(/usr/share/doc/mingw-w64-x86-64-dev/copyright mingw-w64.txt)
bfdeskcast_licence_text(/usr/share/doc/gcc-mingw-w64-base/copyright gcc-runtime.txt)

install(TARGETS BFDeskcast RUNTIME DESTINATION .)
install(FILES ${release_texts}/README.txt DESTINATION .)
install(DIRECTORY ${release_texts}/licenses DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME BFDeskcast)
set(CPACK_PACKAGE_VENDOR Brightfold)
set(CPACK_PACKAGE_FILE_NAME BFDeskcast-${PROJECT_VERSION}-win64)
include(CPack)
