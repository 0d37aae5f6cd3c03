# Cross-build for 64-bit Windows with mingw-w64, posix thread model (the win32
# model has no std::mutex, which GoogleTest needs). The suffixed compilers are
# named because installing the -win32 variant repoints the plain names.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MERVOLA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MERVOLA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MERVOLA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MERVOLA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MERVOLA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One exe without runtime DLLs. The programs add -municode themselves (wmain,
# wWinMain); GoogleTest's main stays narrow.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# ctest runs every test exe through Wine.
find_program(MERVOLA_WINE NAMES wine wine64)
if(MERVOLA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MERVOLA_WINE})
endif()
