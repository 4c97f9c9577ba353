# Cross build for 32-bit Windows with Debian's MinGW-w64 (posix threads, so
# std::thread and std::mutex work). 32-bit as Mirvane is: it runs wherever
# Mirvane runs, and Windows treats both alike (the same virtualized view of a
# protected program folder). The runtime is linked statically: the
# executables need only what every Windows has (KERNEL32, msvcrt, ...).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(PONTEXA_MINGW i686-w64-mingw32)
set(CMAKE_C_COMPILER ${PONTEXA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PONTEXA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${PONTEXA_MINGW}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs (gtest discovery, ctest) run under Wine's 32-bit loader
# (Debian's wine32), in a UTF-8 locale that every system has: Wine maps file
# names through the Unix locale's character set, so a caller without one
# (LANG unset, C, or a locale not generated) would see accented names fail.
find_program(PONTEXA_WINE NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT PONTEXA_WINE)
  find_program(PONTEXA_WINE NAMES wine)
endif()
if(PONTEXA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env LC_ALL=C.UTF-8 ${PONTEXA_WINE})
endif()

# pugixml and GoogleTest built for 32-bit Windows, and libxxhash's header, put
# there by scripts/windows.sh.
if(NOT PONTEXA_WINDOWS_PREFIX)
  if(DEFINED ENV{PONTEXA_WINDOWS_PREFIX})
    set(PONTEXA_WINDOWS_PREFIX "$ENV{PONTEXA_WINDOWS_PREFIX}")
  else()
    get_filename_component(PONTEXA_WINDOWS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps-i686/prefix" ABSOLUTE)
  endif()
endif()
set(PONTEXA_WINDOWS_PREFIX "${PONTEXA_WINDOWS_PREFIX}" CACHE PATH "Prefix holding pugixml and GoogleTest built for 32-bit Windows, and xxhash.h")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PONTEXA_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${PONTEXA_MINGW} ${PONTEXA_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
