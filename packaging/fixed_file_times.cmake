# Run by cpack once it has put the package's files into its staging folder, before the package is
# made: gives every staged file and folder the time SOURCE_DATE_EPOCH (cpack_generators.cmake
# sets it), since the zip and the installer keep the files' times, so that the same sources
# always give the same package.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"$ENV{SOURCE_DATE_EPOCH}\", not a number of seconds")
endif()
execute_process(
  COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
  COMMAND_ERROR_IS_FATAL ANY)
