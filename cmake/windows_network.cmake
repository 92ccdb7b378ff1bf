# libcurl for the Windows build, as the imported target CURL::libcurl: static libcurl over
# Schannel with libssh2 over the system's CNG, built from Debian's source packages by
# scripts/build-windows-network.sh into a cache folder outside the build, which the configuration
# builds when it is missing and otherwise reuses.
set(ORVANDEX_NETWORK_SCRIPT ${PROJECT_SOURCE_DIR}/scripts/build-windows-network.sh)
# The script and the toolchain make the cache folder's name: a change of either configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORVANDEX_NETWORK_SCRIPT}
                                                               ${CMAKE_TOOLCHAIN_FILE})

execute_process(COMMAND bash ${ORVANDEX_NETWORK_SCRIPT} --print-prefix
                OUTPUT_VARIABLE ORVANDEX_NETWORK_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT EXISTS ${ORVANDEX_NETWORK_PREFIX})
  message(STATUS "Building libcurl and libssh2 for Windows from Debian's sources into "
                 "${ORVANDEX_NETWORK_PREFIX} (this takes a few minutes, once)")
  execute_process(COMMAND bash ${ORVANDEX_NETWORK_SCRIPT} RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT EXISTS ${ORVANDEX_NETWORK_PREFIX})
    message(FATAL_ERROR
      "The Windows build's libcurl could not be built: ${ORVANDEX_NETWORK_SCRIPT} failed (its "
      "output is above). It fetches Debian's sources of curl and libssh2 from the network and "
      "needs the packages that scripts/install-deps.sh installs.")
  endif()
endif()

# The system libraries are those that the two archives call: sockets, the certificate store and
# the CNG and CryptoAPI functions.
add_library(Libssh2::libssh2 STATIC IMPORTED GLOBAL)
set_target_properties(Libssh2::libssh2 PROPERTIES
  IMPORTED_LOCATION ${ORVANDEX_NETWORK_PREFIX}/lib/libssh2.a
  INTERFACE_LINK_LIBRARIES "bcrypt;crypt32;ws2_32")

add_library(CURL::libcurl STATIC IMPORTED GLOBAL)
set_target_properties(CURL::libcurl PROPERTIES
  IMPORTED_LOCATION ${ORVANDEX_NETWORK_PREFIX}/lib/libcurl.a
  INTERFACE_INCLUDE_DIRECTORIES ${ORVANDEX_NETWORK_PREFIX}/include
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "Libssh2::libssh2;ws2_32;crypt32;bcrypt;advapi32")
