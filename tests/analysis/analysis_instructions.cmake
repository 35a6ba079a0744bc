# Checks the instructions of the analysis objects:
# - no fused multiply-add (FMA3 or FMA4, scalar or packed) anywhere: a fused
#   operation rounds once where the program's arithmetic rounds twice, and
#   would change result bits;
# - VEX- or EVEX-encoded (AVX) instructions only in the functions of the AVX2
#   and AVX-512 batches, which run only after the processor has been asked;
#   anything else must run on every x86-64.
#   cmake -DOBJDUMP=objdump "-DOBJECTS=a.o|b.o" -P analysis_instructions.cmake
if(NOT OBJDUMP OR NOT OBJECTS)
  message(FATAL_ERROR "analysis_instructions.cmake needs OBJDUMP and OBJECTS")
endif()
string(REPLACE "|" ";" objects "${OBJECTS}")
foreach(object IN LISTS objects)
  execute_process(COMMAND ${OBJDUMP} -d -C --no-show-raw-insn ${object}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${object}")
  endif()
  # A listing without a single multiplication would mean the disassembly
  # showed nothing, and the searches below would prove nothing.
  if(object MATCHES "determinant" AND NOT listing MATCHES "mul[sp]d")
    message(FATAL_ERROR "no multiplication found in ${object}: is it disassembled?")
  endif()
  string(REGEX MATCHALL "[ \t]v?fn?m(add|sub)[a-z0-9]*[ \t][^\n]*" fused "${listing}")
  if(fused)
    list(LENGTH fused count)
    list(GET fused 0 first)
    message(FATAL_ERROR "${object}: ${count} fused multiply-add instructions, first:${first}")
  endif()

  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(function "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]+ <(.*)>:$")
      set(function "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ *[0-9a-f]+:\t(v[a-z0-9]+)")
      set(instruction "${CMAKE_MATCH_1}")
      if(NOT function MATCHES "::avx(2|512)::")
        message(FATAL_ERROR "${object}: AVX instruction ${instruction} in ${function}, "
                            "which runs on processors without AVX")
      endif()
    endif()
  endforeach()
  message(STATUS "${object}: no fused multiply-add, AVX only in the AVX2 and AVX-512 batches")
endforeach()
