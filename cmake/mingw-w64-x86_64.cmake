# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix).
# The -posix compilers are the ones with std::thread and std::mutex (and the ones Qt for Windows
# was built with). Programs are linked statically unless SIFROVANIE_MINGW_STATIC is OFF; the
# tests run under Wine through tests/support/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingwTriple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingwTriple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingwTriple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingwTriple}-windres)

# Headers and libraries from the MinGW tree only; programs (cmake's own helpers) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${mingwTriple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static takes libgcc, libstdc++ and winpthread (which the -posix libstdc++ needs) into the
# .exe; -static-libgcc -static-libstdc++ alone would still leave libwinpthread-1.dll to copy.
# That suits programs that link nothing but the C++ runtime. A program that links Qt's DLLs gets
# the runtime DLLs with them anyway, and a static copy beside those would give the process two
# C++ runtimes, each with its own copy of the runtime's state: SIFROVANIE_MINGW_STATIC=OFF
# links the runtime DLLs there.
if(NOT DEFINED SIFROVANIE_MINGW_STATIC OR SIFROVANIE_MINGW_STATIC)
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# Every test runs under Wine with a prefix of its own inside this build folder, so that no
# Wine settings of the user's are read or changed.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../tests/support/wine-run.sh;${CMAKE_BINARY_DIR}/wineprefix")
