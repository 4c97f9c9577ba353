# The Windows programs' resources: an icon made from packaging/linux/pontexa.svg
# (rsvg-convert draws each size, icoutils' icotool gathers them), the
# application manifest and the version numbers, made once for both programs;
# pontexa_recursos_windows(TARGET RC) adds a program's own .rc to it; and the
# uninstaller the installer ships.

find_program(PONTEXA_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(PONTEXA_ICOTOOL icotool REQUIRED)

set(PONTEXA_RECURSOS_DIR ${PROJECT_BINARY_DIR}/recursos)
set(svg ${PROJECT_SOURCE_DIR}/packaging/linux/pontexa.svg)

# The sizes Windows asks for in lists, the taskbar, Explorer's views; the
# largest one as PNG (as Windows stores 256 x 256), the rest as bitmaps,
# which every viewer reads.
set(tamanos 16 24 32 48 256)
set(dibujos)
set(comandos)
foreach(tamano ${tamanos})
  set(png ${PONTEXA_RECURSOS_DIR}/icono-${tamano}.png)
  list(APPEND comandos COMMAND ${PONTEXA_RSVG_CONVERT} -w ${tamano} -h ${tamano} -o ${png} ${svg})
  if(tamano EQUAL 256)
    list(APPEND dibujos --raw=${png})
  else()
    list(APPEND dibujos ${png})
  endif()
endforeach()
set(PONTEXA_ICONO ${PONTEXA_RECURSOS_DIR}/pontexa.ico)
add_custom_command(
  OUTPUT ${PONTEXA_ICONO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PONTEXA_RECURSOS_DIR}
  ${comandos}
  COMMAND ${PONTEXA_ICOTOOL} -c -o ${PONTEXA_ICONO} ${dibujos}
  DEPENDS ${svg}
  COMMENT "Dibujando el icono pontexa.ico"
  VERBATIM)
add_custom_target(pontexa_icono DEPENDS ${PONTEXA_ICONO})

# Windows keeps four numbers: 1.0 is 1,0,0,0.
set(numeros)
foreach(parte MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${parte}}" STREQUAL "")
    list(APPEND numeros 0)
  else()
    list(APPEND numeros ${PROJECT_VERSION_${parte}})
  endif()
endforeach()
list(JOIN numeros "," PONTEXA_VERSION_NUMEROS)
list(JOIN numeros "." PONTEXA_VERSION_CUATRO)
file(CONFIGURE OUTPUT ${PONTEXA_RECURSOS_DIR}/recursos_version.h CONTENT
  "#pragma once\n#define PONTEXA_VERSION_NUMEROS ${PONTEXA_VERSION_NUMEROS}\n#define PONTEXA_VERSION_TEXTO \"${PROJECT_VERSION}\"\n")
configure_file(${CMAKE_CURRENT_LIST_DIR}/pontexa.manifest.in ${PONTEXA_RECURSOS_DIR}/pontexa.manifest @ONLY)

function(pontexa_recursos_windows target rc)
  target_sources(${target} PRIVATE ${rc})
  set_property(SOURCE ${rc} APPEND PROPERTY INCLUDE_DIRECTORIES
    ${PONTEXA_RECURSOS_DIR} ${PROJECT_SOURCE_DIR}/packaging/windows)
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS
    ${PONTEXA_ICONO} ${PONTEXA_RECURSOS_DIR}/pontexa.manifest ${PONTEXA_RECURSOS_DIR}/recursos_version.h
    ${PROJECT_SOURCE_DIR}/packaging/windows/recursos_comunes.rc)
  add_dependencies(${target} pontexa_icono)
endfunction()

# "Desinstalar Pontexa.exe", which the installer puts beside the programs. It
# removes the help pages by name, those of ayuda/ that the build ships.
file(GLOB paginas_de_ayuda CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ayuda/*.htm ${PROJECT_SOURCE_DIR}/ayuda/*.css)
set(lista_de_paginas)
foreach(pagina ${paginas_de_ayuda})
  get_filename_component(nombre ${pagina} NAME)
  string(APPEND lista_de_paginas "L\"${nombre}\", ")
endforeach()
file(CONFIGURE OUTPUT ${PONTEXA_RECURSOS_DIR}/desinstalar_archivos.h CONTENT
"#pragma once
// What the installer puts in the folder, by name.
inline constexpr const wchar_t* kArchivos[] = {L\"Pontexa.exe\", L\"pontexa-cli.exe\", L\"SAGA.chm\", L\"LÉAME.txt\",
                                               L\"Desinstalar Pontexa.exe\"};
inline constexpr const wchar_t* kPaginasDeAyuda[] = {${lista_de_paginas}};
")
add_executable(pontexa_desinstalar WIN32 ${CMAKE_CURRENT_LIST_DIR}/desinstalar.cpp)
target_include_directories(pontexa_desinstalar PRIVATE ${PONTEXA_RECURSOS_DIR})
target_compile_definitions(pontexa_desinstalar PRIVATE UNICODE _UNICODE)
target_link_options(pontexa_desinstalar PRIVATE -municode)
target_link_libraries(pontexa_desinstalar PRIVATE shell32 ole32 advapi32 user32 uuid)
pontexa_warnings(pontexa_desinstalar)
set_target_properties(pontexa_desinstalar PROPERTIES
  OUTPUT_NAME "Desinstalar Pontexa" RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
pontexa_recursos_windows(pontexa_desinstalar ${CMAKE_CURRENT_LIST_DIR}/desinstalar.rc)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/desinstalar.rc APPEND PROPERTY OBJECT_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/desinstalar.manifest)
