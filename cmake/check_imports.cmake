# cmake -DOBJDUMP=... -DPROGRAMS="a.exe;b.exe" -P check_imports.cmake: fails when a program
# imports a DLL of the compiler's run-time (libstdc++, libgcc, winpthread) instead of carrying it
# linked in: each .exe must need only the system's own DLLs.
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  if(NOT imports)
    message(FATAL_ERROR "${program}: no import table found")
  endif()
  foreach(import IN LISTS imports)
    string(TOLOWER "${import}" lower)
    if(lower MATCHES "libstdc|libgcc|winpthread")
      message(FATAL_ERROR "${program} imports ${import}")
    endif()
  endforeach()
  message(STATUS "${program}: ${imports}")
endforeach()
