# cmake -DSHIPPED=<programs> -DCONTROL=<the tests' build of the dialog> -P no_test_seams.cmake
#
# Fails when a shipped program names a variable of the dialog's test seams
# (PONTEXA_PRUEBA_*, PONTEXA_MIRVANE_INI: tests/app/support/seams_de_prueba.h
# and the tests' entry points): such a program would let its environment
# answer the file dialog, confirm the boxes or move the status file. The
# control reads the variables, so it must hold their names: it shows they are
# found as the compiler leaves them.
foreach(variable SHIPPED CONTROL)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "no_test_seams.cmake: pass -D${variable}=...")
  endif()
endforeach()

set(seam_names "PONTEXA_(PRUEBA_[A-Z_]+|MIRVANE_INI)")

file(STRINGS ${CONTROL} control REGEX "${seam_names}")
foreach(name PONTEXA_PRUEBA_ARCHIVO PONTEXA_PRUEBA_SIN_MENSAJES PONTEXA_MIRVANE_INI)
  if(NOT control MATCHES "${name}")
    message(FATAL_ERROR "the control ${CONTROL} lacks ${name}: the check would see nothing")
  endif()
endforeach()

foreach(program IN LISTS SHIPPED)
  file(STRINGS ${program} found REGEX "${seam_names}")
  if(found)
    list(JOIN found "\n  " found)
    message(FATAL_ERROR "${program} names the test seams' variables:\n  ${found}")
  endif()
  message(STATUS "${program}: no test seams")
endforeach()
