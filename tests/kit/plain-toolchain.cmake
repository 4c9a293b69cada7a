# An integrator's cross toolchain file of the plain kind: the compilers and
# the target system, and no find root, so packages are searched where the
# host's CMake would search them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
