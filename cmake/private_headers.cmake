# cmake -DROOT=<source folder> -P private_headers.cmake
#
# Fails when code outside a layer includes that layer's private headers
# (<layer>/detail/...): only the layer's own sources and the tests may. Build
# folders (build*) and the tests (tests/) are not looked at.
if(NOT DEFINED ROOT)
  message(FATAL_ERROR "private_headers.cmake: pass -DROOT=<source folder>")
endif()

file(GLOB tops RELATIVE ${ROOT} ${ROOT}/*)
set(sources)
foreach(top IN LISTS tops)
  if(NOT IS_DIRECTORY ${ROOT}/${top} OR top MATCHES "^(build.*|tests|\\..*)$")
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE ${ROOT}
    ${ROOT}/${top}/*.h ${ROOT}/${top}/*.hpp ${ROOT}/${top}/*.cpp ${ROOT}/${top}/*.cc)
  list(APPEND sources ${found})
endforeach()

set(faults)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" owner ${source})
  file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+/detail/")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "[<\"]([^/>\"]+)/detail/" ignored "${line}")
    if(NOT CMAKE_MATCH_1 STREQUAL owner)
      string(STRIP "${line}" line)
      list(APPEND faults "${source}: ${line}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " faults)
  message(FATAL_ERROR "Private headers of a layer included from outside it:\n  ${faults}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files include no other layer's detail/ headers")
