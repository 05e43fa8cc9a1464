# Installing on Linux: the program, its menu entry, its icon in the desktop's icon theme and its
# AppStream description, each where desktops look for them; and a Debian package of those files,
# made by `cpack` in the build folder.
include(GNUInstallDirs)

install(TARGETS bfdeskcast RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program tells an installed copy by this entry beside its bin/ folder.
install(FILES res/${BFDESKCAST_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES res/${BFDESKCAST_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY res/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/bfdeskcast)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bfdeskcast)
set(CPACK_PACKAGE_VENDOR Brightfold)
set(CPACK_PACKAGE_CONTACT "Brightfold BFDeskcast maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Broadcast your screen to the local network")
set(CPACK_PACKAGE_DESCRIPTION
    "A notification-area icon whose click starts or stops sending the desktop, encoded by libvlc, \
as an MPEG transport stream to a UDP multicast group.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The Qt libraries come from the program's own links; libvlc and its modules are loaded at run
# time, so they are named here: the X11 screen capture is in vlc-plugin-access-extra, the encoders
# and the MPEG-TS and UDP output in vlc-plugin-base, Qt's X11 platform plugin in qt6-qpa-plugins.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libvlc5, vlc-plugin-base, vlc-plugin-access-extra, qt6-qpa-plugins")
include(CPack)
