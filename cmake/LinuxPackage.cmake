# Installing on Linux: the program, its menu entry, its icon in the desktop's icon theme and its
# AppStream description, each where desktops look for them; and a Debian package of those files,
# made by `cpack` in the build folder.
#
# The version is the project's alone; the release's date is that of the newest entry of
# packaging/changelog, whose own version the tests hold to the project's.
include(GNUInstallDirs)

set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
execute_process(COMMAND dpkg-parsechangelog -l ${changelog} -S Timestamp
    OUTPUT_VARIABLE BFDESKCAST_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
set(ENV{SOURCE_DATE_EPOCH} ${BFDESKCAST_RELEASE_TIME})
string(TIMESTAMP BFDESKCAST_RELEASE_DATE "%Y-%m-%d" UTC)
unset(ENV{SOURCE_DATE_EPOCH})

configure_file(res/${BFDESKCAST_APP_ID}.metainfo.xml.in ${BFDESKCAST_APP_ID}.metainfo.xml @ONLY)

# The manual page and the changelog, compressed as Debian installs them; the page carries the
# release's date rather than the build's.
find_program(SCDOC scdoc REQUIRED)
configure_file(docs/bfdeskcast.1.scd.in bfdeskcast.1.scd @ONLY)
add_custom_command(OUTPUT bfdeskcast.1.gz
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${BFDESKCAST_RELEASE_TIME}
            sh -c "\"$0\" <bfdeskcast.1.scd >bfdeskcast.1 && gzip -9nf bfdeskcast.1" ${SCDOC}
    DEPENDS ${CMAKE_BINARY_DIR}/bfdeskcast.1.scd
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    VERBATIM)
add_custom_command(OUTPUT changelog.gz
    COMMAND sh -c "gzip -9n <\"$0\" >changelog.gz" ${changelog}
    DEPENDS ${changelog}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    VERBATIM)
add_custom_target(package_documents ALL DEPENDS bfdeskcast.1.gz changelog.gz)

install(TARGETS bfdeskcast RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program tells an installed copy by this entry beside its bin/ folder.
install(FILES res/${BFDESKCAST_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/${BFDESKCAST_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY res/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_BINARY_DIR}/bfdeskcast.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/bfdeskcast)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bfdeskcast)
set(CPACK_PACKAGE_VENDOR Brightfold)
set(CPACK_PACKAGE_CONTACT "BFDeskcast Maintainers <deskcast@brightfold.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Broadcast your screen to the local network")
# Laid out as the control file shows it: lines of at most 80 characters, "." for an empty one.
set(CPACK_PACKAGE_DESCRIPTION [[
BFDeskcast sits in the desktop's notification area. A click on its icon
starts sending the desktop, captured and encoded by libvlc, as an MPEG
transport stream to a UDP multicast group, and the next click stops it. Any
number of receivers on the local network can watch at once, with VLC or
ffplay.
.
What is captured, how it is encoded and where it is sent are libvlc options,
edited in the program's one window.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The Qt and PipeWire libraries come from the program's own links; libvlc and its modules are
# loaded at run time, so they are named here: the X11 screen capture is in vlc-plugin-access-extra,
# the encoders and the MPEG-TS and UDP output in vlc-plugin-base. So are Qt's platform plugins:
# X11's in qt6-qpa-plugins, Wayland's (for a session without XWayland) in qt6-wayland.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libvlc5, vlc-plugin-base, vlc-plugin-access-extra, qt6-qpa-plugins, qt6-wayland")
include(CPack)
