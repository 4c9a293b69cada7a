# Shared build helpers.

# Boost is header-only for what we use. The cross compiler gets a folder that
# holds only a link to the system's Boost headers: adding the whole system
# include folder would pull glibc headers into a Windows build.
set(KELBMP_BOOST_DIR ${CMAKE_BINARY_DIR}/boost-include)
if(NOT EXISTS ${KELBMP_BOOST_DIR}/boost)
  if(NOT EXISTS /usr/include/boost/shared_ptr.hpp)
    message(FATAL_ERROR "Boost headers not found in /usr/include/boost (Debian: libboost-dev)")
  endif()
  file(MAKE_DIRECTORY ${KELBMP_BOOST_DIR})
  file(CREATE_LINK /usr/include/boost ${KELBMP_BOOST_DIR}/boost SYMBOLIC)
endif()
add_library(boost_headers INTERFACE)
target_include_directories(boost_headers SYSTEM INTERFACE ${KELBMP_BOOST_DIR})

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
