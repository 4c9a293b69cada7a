# Cross toolchain for the 32-bit Windows build: mingw-w64 i686 with the posix
# thread model (the win32 model lacks std::mutex, which GoogleTest needs).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(KELBMP_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${KELBMP_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELBMP_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${KELBMP_TRIPLE}-windres)
set(CMAKE_DLLTOOL      ${KELBMP_TRIPLE}-dlltool)
set(CMAKE_OBJDUMP      ${KELBMP_TRIPLE}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${KELBMP_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Test programs are Windows executables: CTest runs them through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
