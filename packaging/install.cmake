# `cmake --install` on Linux: the program, its menu entry and the key as its icon.
if(UNIX AND NOT APPLE)
    include(GNUInstallDirs)
    install(TARGETS sifrovanie RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/sifrovanie.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(size 16 32)
        install(FILES ${PROJECT_SOURCE_DIR}/images/key${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME sifrovanie.png)
    endforeach()
endif()
