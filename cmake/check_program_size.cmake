# cmake -DSTRIP=... -DPROGRAMS="a.exe;b.exe" -P check_program_size.cmake: fails when a program, as
# the packages ship it (stripped), is larger than the bound that the Windows programs keep: 8 MB,
# counted in the smaller, decimal way.
set(max_program_bytes 8000000)

foreach(program IN LISTS PROGRAMS)
  set(stripped ${program}.size-check)
  execute_process(COMMAND ${STRIP} -o ${stripped} ${program} COMMAND_ERROR_IS_FATAL ANY)
  file(SIZE ${stripped} size)
  file(REMOVE ${stripped})
  if(size GREATER max_program_bytes)
    message(FATAL_ERROR "${program}: ${size} bytes stripped, more than ${max_program_bytes}")
  endif()
  message(STATUS "${program}: ${size} bytes stripped")
endforeach()
