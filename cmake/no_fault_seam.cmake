# cmake -DNM=<nm> -DSHIPPED=<programs> -DCONTROL=<a test program> -P no_fault_seam.cmake
#
# Fails when a shipped program holds anything of the tests' stand-in for the
# system's calls (tests/support/faults.*), or lacks the system's own. The
# control, a test program, must hold the stand-in: it shows the marks are
# the ones the linker leaves.
foreach(variable NM SHIPPED CONTROL)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "no_fault_seam.cmake: pass -D${variable}=...")
  endif()
endforeach()

set(seam_marks "platform::faults::" "FaultingSystem")

function(symbols_of program out)
  execute_process(COMMAND ${NM} -C ${program} OUTPUT_VARIABLE symbols RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} cannot read ${program}: ${error}")
  endif()
  set(${out} "${symbols}" PARENT_SCOPE)
endfunction()

symbols_of(${CONTROL} control)
foreach(mark IN LISTS seam_marks)
  string(FIND "${control}" "${mark}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the control ${CONTROL} lacks ${mark}: the check would see nothing")
  endif()
endforeach()

foreach(program IN LISTS SHIPPED)
  symbols_of(${program} symbols)
  foreach(mark IN LISTS seam_marks)
    string(FIND "${symbols}" "${mark}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${program} holds ${mark}: the tests' fault seam is in a shipped program")
    endif()
  endforeach()
  string(FIND "${symbols}" "NativeSystem" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${program} lacks the system's own calls (NativeSystem)")
  endif()
  message(STATUS "${program}: no fault seam")
endforeach()
