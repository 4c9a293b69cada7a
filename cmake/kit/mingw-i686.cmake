# A cross toolchain file for a 32-bit Windows host built with mingw-w64 on
# Linux, shipped in the KELBMP kit: -DCMAKE_TOOLCHAIN_FILE=KIT/share/KELBMP/mingw-i686.cmake
# and find_package(KELBMP) finds this kit with no other option.
#
# Like most cross toolchain files it re-roots every search into the
# compiler's sysroot (CMAKE_FIND_ROOT_PATH with the ONLY modes), so
# CMAKE_PREFIX_PATH alone would not reach a kit outside that sysroot; the kit
# is therefore added as one more root. To build with a toolchain file of your
# own, add the kit to its CMAKE_FIND_ROOT_PATH the same way, or give
# -DKELBMP_DIR=KIT/lib/cmake/KELBMP, which works with any toolchain file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# Debian's and Ubuntu's package names; another distribution may prefix or
# place them differently (KELBMP_MINGW_PREFIX, KELBMP_MINGW_SYSROOT). A
# compiler given on the command line is kept: a C++ host that uses
# std::thread on Debian needs -DCMAKE_CXX_COMPILER=i686-w64-mingw32-g++-posix,
# since the default compilers there use the win32 thread model.
set(KELBMP_MINGW_PREFIX i686-w64-mingw32 CACHE STRING "mingw-w64 compiler prefix")
set(KELBMP_MINGW_SYSROOT /usr/i686-w64-mingw32 CACHE PATH "mingw-w64 sysroot")
foreach(_kelbmp_tool IN ITEMS C:gcc CXX:g++ RC:windres)
  string(REPLACE ":" ";" _kelbmp_tool "${_kelbmp_tool}")
  list(GET _kelbmp_tool 0 _kelbmp_language)
  list(GET _kelbmp_tool 1 _kelbmp_program)
  if(NOT CMAKE_${_kelbmp_language}_COMPILER)
    set(CMAKE_${_kelbmp_language}_COMPILER ${KELBMP_MINGW_PREFIX}-${_kelbmp_program})
  endif()
endforeach()
unset(_kelbmp_tool)
unset(_kelbmp_language)
unset(_kelbmp_program)

# This file lies in KIT/share/KELBMP.
get_filename_component(_kelbmp_kit "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH ${KELBMP_MINGW_SYSROOT} ${_kelbmp_kit})
unset(_kelbmp_kit)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
