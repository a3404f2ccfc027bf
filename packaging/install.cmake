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

# `cmake --install` on Windows: the program next to the Qt libraries, plugins and translations
# it needs, gathered by windeployqt through Qt's deployment script.
if(WIN32)
    install(TARGETS sifrovanie RUNTIME DESTINATION .)
    qt_generate_deploy_app_script(TARGET sifrovanie FILENAME_VARIABLE sifrovanie_deploy_script
                                  NO_UNSUPPORTED_PLATFORM_ERROR)
    install(SCRIPT ${sifrovanie_deploy_script})
endif()
