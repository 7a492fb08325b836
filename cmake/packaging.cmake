# Installation layout and the Debian package (cpack -G DEB, or scripts/package).
include(GNUInstallDirs)

install(TARGETS orvane-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/orvane-sim.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/60-orvane.rules DESTINATION ${CMAKE_INSTALL_DATADIR}/orvane/udev)
install(TARGETS orvanectl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/orvanectl.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(ORVANE_WINDOW)
    install(TARGETS orvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES man/orvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES res/orvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(size 16 32 48 256)
        install(FILES res/icon_${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME orvane.png)
    endforeach()
endif()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "orvane")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Orvane <support@orvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "read and program the data rate and frequency of RF paging modules")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Orvane reads and writes the over-the-air data rate and carrier frequency of radio paging\n"
    "transmitter modules through a USB-to-serial bridge: a window (orvane), a terminal tool\n"
    "(orvanectl) and a simulated module (orvane-sim).")
set(CPACK_DEBIAN_PACKAGE_SECTION "electronics")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Library dependencies come from the binaries themselves (dpkg-shlibdeps); the window also
# needs Qt's platform plugins.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The window's Korean texts (system-menu entry, about box) need a Hangul font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-nanum | fonts-noto-cjk")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
include(CPack)
