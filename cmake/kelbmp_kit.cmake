# The kit for integrators: what `cmake --install BUILD --prefix X` lays out
# for a Windows host, and scripts/package zips.
#   bin/      KELBMP.dll, the stand-ins keltiffn.dll, kellocn.dll and
#             kelramn.dll, and bmptool.exe
#   include/  the public headers, kelramn.h of the memory-stream library and
#             kelbufio.h of the buffered I/O table
#   lib/      libKELBMP.dll.a, libkeltiffn.dll.a and libkelramn.dll.a
#             (decorated __stdcall names bound to the undecorated exports),
#             libkelbufio.a (the buffered I/O table, a static library),
#             kelbmp.def (the driver's export names and ordinals), and
#             cmake/KELBMP/ for find_package
#   share/KELBMP/mingw-i686.cmake   a cross toolchain file that finds the kit
#   share/doc/KELBMP/  the integrator's guide and its example hosts
# Test builds (the probe and sanitizer drivers, test programs, stand-in
# variants, the test internet library) have no install rule.
include(CMakePackageConfigHelpers)

install(TARGETS KELBMP keltiffn kelramn kelbufio RUNTIME DESTINATION bin ARCHIVE DESTINATION lib)
# The driver loads it itself; a host needs no import library of it.
install(FILES $<TARGET_FILE:kellocn> DESTINATION bin)
if(KELBMP_TOOLS)
  install(TARGETS bmptool RUNTIME DESTINATION bin)
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/ DESTINATION include FILES_MATCHING PATTERN "*.h")
install(FILES ${CMAKE_SOURCE_DIR}/standins/kelramn/kelramn.h ${CMAKE_SOURCE_DIR}/tools/kelbufio/kelbufio.h
        DESTINATION include)
install(FILES ${CMAKE_SOURCE_DIR}/driver/kelbmp.def DESTINATION lib)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/kit/mingw-i686.cmake DESTINATION share/KELBMP)
install(FILES ${CMAKE_SOURCE_DIR}/doc/integrating.md DESTINATION share/doc/KELBMP)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/doc/examples DESTINATION share/doc/KELBMP)

set(kit_cmake_dir ${CMAKE_BINARY_DIR}/kit)
configure_file(${CMAKE_SOURCE_DIR}/cmake/KELBMPConfig.cmake.in ${kit_cmake_dir}/KELBMPConfig.cmake
               @ONLY)
# The version file also refuses a 64-bit project: the driver is a 32-bit DLL.
write_basic_package_version_file(${kit_cmake_dir}/KELBMPConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${kit_cmake_dir}/KELBMPConfig.cmake ${kit_cmake_dir}/KELBMPConfigVersion.cmake
        DESTINATION lib/cmake/KELBMP)
