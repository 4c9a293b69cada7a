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

# Environment of every program run under Wine, as scripts/wine.env defines
# it for the scripts too.
set(wine_env_file ${CMAKE_SOURCE_DIR}/scripts/wine.env)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${wine_env_file})
file(STRINGS ${wine_env_file} wine_env_lines REGEX "^[A-Za-z_][A-Za-z0-9_]*=")
if(NOT wine_env_lines)
  message(FATAL_ERROR "${wine_env_file} defines no NAME=value line")
endif()
string(REPLACE "@BUILD@" "${CMAKE_BINARY_DIR}" KELBMP_WINE_ENV "${wine_env_lines}")

# kelbmp_windows_path(out path): the absolute Unix path as programs under
# Wine see it, Z:\ followed by the path with backslashes.
function(kelbmp_windows_path out path)
  string(REPLACE "/" "\\" windows "Z:${path}")
  set(${out} "${windows}" PARENT_SCOPE)
endfunction()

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

# Import libraries for libraries of our own whose .def exports undecorated
# names (Name = Symbol@N @ord): ld's import library would then offer Name
# where a __stdcall caller asks for Name@N. kelbmp_decorated_import_def
# writes a .def of the decorated names (Name@N, N taken from the symbol, so
# that a second name of one function keeps its own), and
# kelbmp_replace_import_library has every build of the target replace ld's
# import library with one that dlltool -k makes from it, binding each
# decorated symbol to its undecorated export.
function(kelbmp_decorated_import_def def dll out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
  file(STRINGS ${def} exports REGEX "=")
  set(text "LIBRARY ${dll}\nEXPORTS\n")
  foreach(line IN LISTS exports)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*) *= *[A-Za-z_][A-Za-z0-9_]*(@[0-9]+) +@([0-9]+)")
      string(APPEND text "${CMAKE_MATCH_1}${CMAKE_MATCH_2} @${CMAKE_MATCH_3}\n")
    endif()
  endforeach()
  get_filename_component(name ${def} NAME_WE)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_implib.def)
  file(WRITE ${file} "${text}")
  set(${out} ${file} PARENT_SCOPE)
endfunction()

# kelbmp_write_if_changed(file text): writes text to file unless it already
# holds it, so that reconfiguring rebuilds nothing.
function(kelbmp_write_if_changed file text)
  set(old "")
  if(EXISTS ${file})
    file(READ ${file} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${file} "${text}")
  endif()
endfunction()

# kelbmp_def_without(out def name exports...): def itself when no export is
# named, else a copy of it without the lines of those exports, written to
# name.def in the current binary folder.
function(kelbmp_def_without out def name)
  if(NOT ARGN)
    set(${out} ${def} PARENT_SCOPE)
    return()
  endif()
  file(READ ${def} text)
  foreach(export IN LISTS ARGN)
    string(REGEX REPLACE "\n${export} [^\n]*" "" text "${text}")
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}.def)
  kelbmp_write_if_changed(${file} "${text}")
  set(${out} ${file} PARENT_SCOPE)
endfunction()

function(kelbmp_replace_import_library target implib_def dll)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} -d ${implib_def} -D ${dll} -l $<TARGET_LINKER_FILE:${target}> -k
    VERBATIM)
endfunction()
