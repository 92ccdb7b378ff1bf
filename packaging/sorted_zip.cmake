# Run by cpack after each generator: makes the zip anew from the staged files, in the order of
# their names and with no extra fields (no owner, no access or change time), so that the same
# files give the same bytes on any machine. cpack's own zip lists them in the order the file
# system does, and keeps the builder's user and group.
if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()
file(GLOB_RECURSE files RELATIVE "${CPACK_TOPLEVEL_DIRECTORY}" "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT files)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE "${package}")
  # Zip's times are local times: in UTC they are SOURCE_DATE_EPOCH, which every file has.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC "${CPACK_ORVANDEX_ZIP}" -X -D -q -9 "${package}" ${files}
    WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
