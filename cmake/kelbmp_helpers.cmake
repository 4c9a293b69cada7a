# Shared build helpers.

# Header-only libraries from Debian: Boost for the driver, nlohmann-json and
# CLI11 for the sample host and the tests. The cross compiler gets a folder
# that holds only links to them: adding the whole system include folder would
# pull glibc headers into a Windows build.
set(KELBMP_HEADERS_DIR ${CMAKE_BINARY_DIR}/host-headers)
function(kelbmp_header_library target name probe package)
  if(NOT EXISTS /usr/include/${probe})
    message(FATAL_ERROR "/usr/include/${probe} not found (Debian: ${package})")
  endif()
  set(dir ${KELBMP_HEADERS_DIR}/${target})
  if(NOT EXISTS ${dir}/${name})
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK /usr/include/${name} ${dir}/${name} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${dir})
endfunction()
kelbmp_header_library(boost_headers boost boost/shared_ptr.hpp libboost-dev)
kelbmp_header_library(json_headers nlohmann nlohmann/json.hpp nlohmann-json3-dev)
kelbmp_header_library(cli11_headers CLI CLI/CLI.hpp libcli11-dev)

# Environment of every program run under Wine: a prefix of the build's own,
# no debug chatter, and no prompts to install Mono or Gecko.
set(KELBMP_WINE_ENV
  WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix
  WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml=
)

# An import library made from a .def file (for binding by ordinal).
function(kelbmp_import_library target def dll)
  set(lib ${CMAKE_BINARY_DIR}/lib/lib${target}.a)
  add_custom_command(OUTPUT ${lib}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/lib
    COMMAND ${CMAKE_DLLTOOL} -d ${def} -D ${dll} -l ${lib} -k
    DEPENDS ${def}
    COMMENT "Import library ${target} (${dll}) by ordinal")
  add_custom_target(${target}_implib DEPENDS ${lib})
  add_library(${target} INTERFACE)
  add_dependencies(${target} ${target}_implib)
  target_link_libraries(${target} INTERFACE ${lib})
endfunction()
