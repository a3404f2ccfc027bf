# What a Qt program cross-built with MinGW-w64 loads on Windows besides Windows itself: Qt's
# DLLs, its platform and style plugins, Qt's Slovak translation and the MinGW runtime DLLs that
# Qt's DLLs import. Used to install the program and to let the tests find the DLLs under Wine.

find_package(Qt6 REQUIRED COMPONENTS Widgets)

set(qtPrefix ${QT6_INSTALL_PREFIX})
set(SIFROVANIE_QT_DLLS ${qtPrefix}/${QT6_INSTALL_BINS}/Qt6Core.dll
                       ${qtPrefix}/${QT6_INSTALL_BINS}/Qt6Gui.dll
                       ${qtPrefix}/${QT6_INSTALL_BINS}/Qt6Widgets.dll)
set(SIFROVANIE_QT_PLATFORM_PLUGIN ${qtPrefix}/${QT6_INSTALL_PLUGINS}/platforms/qwindows.dll)
# The style Qt picks on Windows 10 and 11; without it the window falls back to Fusion.
set(SIFROVANIE_QT_STYLE_PLUGIN ${qtPrefix}/${QT6_INSTALL_PLUGINS}/styles/qmodernwindowsstyle.dll)

# Qt for Windows may come without translations; Debian's qt6-translations-l10n has the file.
find_file(SIFROVANIE_QT_TRANSLATION qtbase_sk.qm
          PATHS ${qtPrefix}/${QT6_INSTALL_TRANSLATIONS} /usr/share/qt6/translations
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT SIFROVANIE_QT_TRANSLATION)
    message(FATAL_ERROR "qtbase_sk.qm not found: install Debian's qt6-translations-l10n "
                        "or set SIFROVANIE_QT_TRANSLATION to the file")
endif()

# The compiler knows where its own runtime DLLs are.
set(SIFROVANIE_MINGW_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "${dll} not found by ${CMAKE_CXX_COMPILER}")
    endif()
    get_filename_component(path "${path}" REALPATH)
    list(APPEND SIFROVANIE_MINGW_DLLS ${path})
endforeach()

foreach(file IN LISTS SIFROVANIE_QT_DLLS SIFROVANIE_QT_PLATFORM_PLUGIN SIFROVANIE_QT_STYLE_PLUGIN)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "${file} is missing from the Qt for Windows at ${qtPrefix}")
    endif()
endforeach()

# The folders of those DLLs, as Wine's PATH (WINEPATH) for the tests run from the build folder:
# one string, separated by semicolons escaped for a test's ENVIRONMENT.
set(SIFROVANIE_WINEPATH)
foreach(dll IN LISTS SIFROVANIE_QT_DLLS SIFROVANIE_MINGW_DLLS)
    get_filename_component(dir ${dll} DIRECTORY)
    list(APPEND SIFROVANIE_WINEPATH "Z:${dir}")
endforeach()
list(REMOVE_DUPLICATES SIFROVANIE_WINEPATH)
string(REPLACE ";" "\\;" SIFROVANIE_WINEPATH "${SIFROVANIE_WINEPATH}")
