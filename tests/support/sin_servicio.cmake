# pontexa_sin_servicio: the export and import without the transfer service
# (sin_servicio.h), for the tests and for fuzz/, which builds without them;
# whichever comes first makes it.
if(TARGET pontexa_sin_servicio)
  return()
endif()
add_library(pontexa_sin_servicio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sin_servicio.cpp ${CMAKE_CURRENT_LIST_DIR}/sin_servicio.h)
target_include_directories(pontexa_sin_servicio PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(pontexa_sin_servicio PUBLIC pontexa::export pontexa::import)
pontexa_warnings(pontexa_sin_servicio)
