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

# `cmake --install` on Windows, built on Windows: the program next to the Qt libraries, plugins
# and translations it needs, gathered by windeployqt through Qt's deployment script.
if(WIN32 AND NOT CMAKE_CROSSCOMPILING)
    install(TARGETS sifrovanie RUNTIME DESTINATION .)
    if(Qt6_VERSION VERSION_GREATER_EQUAL 6.5)
        qt_generate_deploy_app_script(TARGET sifrovanie OUTPUT_SCRIPT sifrovanie_deploy_script
                                      NO_UNSUPPORTED_PLATFORM_ERROR)
    else()
        qt_generate_deploy_app_script(TARGET sifrovanie FILENAME_VARIABLE sifrovanie_deploy_script
                                      NO_UNSUPPORTED_PLATFORM_ERROR)
    endif()
    install(SCRIPT ${sifrovanie_deploy_script})
endif()

# `cmake --install` of the cross-build: windeployqt runs on Windows only, so the folder is made
# from this list, which is all the program loads (tests/windows/check_folder.sh checks that
# against the DLLs' imports). Beside the .exe, Qt takes that folder as its prefix: the plugins go
# into platforms/ and styles/, the translation into translations/.
if(WIN32 AND CMAKE_CROSSCOMPILING)
    include(${CMAKE_CURRENT_LIST_DIR}/windows/runtime.cmake)
    install(TARGETS sifrovanie RUNTIME DESTINATION .)
    install(FILES ${SIFROVANIE_QT_DLLS} ${SIFROVANIE_MINGW_DLLS} DESTINATION .)
    install(FILES ${SIFROVANIE_QT_PLATFORM_PLUGIN} DESTINATION platforms)
    install(FILES ${SIFROVANIE_QT_STYLE_PLUGIN} DESTINATION styles)
    install(FILES ${SIFROVANIE_QT_TRANSLATION} DESTINATION translations)
    # The version, publisher and mutex name for the installer (scripts/package-windows.sh).
    configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/program_info.nsh.in
                   ${CMAKE_BINARY_DIR}/packaging/program_info.nsh @ONLY)
endif()
