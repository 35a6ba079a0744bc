# Fails when any of the analysis objects holds a fused multiply-add (FMA3 or
# FMA4, scalar or packed): a fused operation rounds once where the program's
# arithmetic rounds twice, and would change result bits.
#   cmake -DOBJDUMP=objdump "-DOBJECTS=a.o|b.o" -P no_fma.cmake
if(NOT OBJDUMP OR NOT OBJECTS)
  message(FATAL_ERROR "no_fma.cmake needs OBJDUMP and OBJECTS")
endif()
string(REPLACE "|" ";" objects "${OBJECTS}")
foreach(object IN LISTS objects)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${object}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${object}")
  endif()
  # A listing without a single multiplication would mean the disassembly
  # showed nothing, and the search below would prove nothing.
  if(object MATCHES "determinant" AND NOT listing MATCHES "mul[sp]d")
    message(FATAL_ERROR "no multiplication found in ${object}: is it disassembled?")
  endif()
  string(REGEX MATCHALL "[ \t]v?fn?m(add|sub)[a-z0-9]*[ \t][^\n]*" fused "${listing}")
  if(fused)
    list(LENGTH fused count)
    list(GET fused 0 first)
    message(FATAL_ERROR "${object}: ${count} fused multiply-add instructions, first:${first}")
  endif()
  message(STATUS "${object}: no fused multiply-add")
endforeach()
