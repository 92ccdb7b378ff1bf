# Cross-building the Windows programs on Debian with mingw-w64 (the posix thread model), linked
# statically so that each .exe needs only the system's own DLLs, and run under Wine for the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVANDEX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVANDEX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVANDEX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVANDEX_MINGW}-windres)
set(CMAKE_AR ${ORVANDEX_MINGW}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${ORVANDEX_MINGW}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${ORVANDEX_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static takes libstdc++, libgcc and winpthread into the program. The linker writes no time
# into the PE header (it would make each build's programs differ); the stripped programs of the
# packages get SOURCE_DATE_EPOCH there from strip (packaging/cpack_generators.cmake).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# Test programs run through Wine, in the prefix of the environment's WINEPREFIX, or else in one
# beside the build.
set(CMAKE_CROSSCOMPILING_EMULATOR
    env "ORVANDEX_DEFAULT_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix"
    "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
