# Read by cpack before each generator: the name of each Windows package, from the package's
# name and version (which `cpack -D CPACK_PACKAGE_VERSION=...` may set for a test).
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-win64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
elseif(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-win64-setup")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()

# The one time that the packages carry, in the stripped programs' PE headers, the archives' and
# the installer's file times and the .deb's: the caller's SOURCE_DATE_EPOCH, else the time of the
# commit that is built, else (sources without their history) that of the changelog's top entry.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(epoch "")
  if(CPACK_ORVANDEX_GIT)
    execute_process(
      COMMAND "${CPACK_ORVANDEX_GIT}" -C "${CPACK_ORVANDEX_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    set(epoch "${CPACK_ORVANDEX_RELEASE_TIME}")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
