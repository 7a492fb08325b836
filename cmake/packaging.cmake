# Where `cmake --install` (and so the Debian package, debian/rules) puts the programs, their
# manual pages, the desktop entry and the icons. The udev rule is installed by the Debian
# package itself (debian/orvane.udev, dh_installudev).
include(GNUInstallDirs)

install(TARGETS orvane-sim orvanectl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/orvane-sim.1 man/orvanectl.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The schema of orvanectl's --json and --record lines, for those who read them.
install(FILES docs/orvane-operation.schema.json DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(ORVANE_WINDOW)
    install(TARGETS orvane orvane-station RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES man/orvane.1 man/orvane-station.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES res/orvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(size ${ORVANE_ICON_SIZES})
        install(FILES ${ORVANE_ICON_DIR}/orvane_${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME orvane.png)
    endforeach()
    install(FILES res/orvane.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
