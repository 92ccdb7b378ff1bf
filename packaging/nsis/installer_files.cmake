# Run by cpack once the installer's files are staged, before makensis: writes orvandex-files.nsh
# beside the staging folder, with the macros that install and delete those files one by one in
# the order of their names, so that the installer (and its uninstaller) holds them in the same
# order on every machine, whatever order the file system lists them in.
if(NOT CPACK_GENERATOR STREQUAL "NSIS")
  return()
endif()
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
     "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT entries)
set(folders "")
set(files "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}/${entry}")
    list(APPEND folders "${entry}")
  else()
    list(APPEND files "${entry}")
  endif()
endforeach()

set(install "")
set(delete "")
set(folder_now "-")
foreach(file IN LISTS files)
  get_filename_component(folder "${file}" DIRECTORY)
  if(NOT folder STREQUAL folder_now)
    string(REPLACE "/" "\\" folder_path "$INSTDIR/${folder}")
    string(REGEX REPLACE "\\\\$" "" folder_path "${folder_path}")
    string(APPEND install "  SetOutPath \"${folder_path}\"\n")
    set(folder_now "${folder}")
  endif()
  string(REPLACE "/" "\\" file_path "${file}")
  string(APPEND install "  File \"${CPACK_TEMPORARY_DIRECTORY}/${file}\"\n")
  string(APPEND delete "  Delete \"$INSTDIR\\${file_path}\"\n")
endforeach()
# The deepest folders first, each only when it is empty.
list(REVERSE folders)
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" folder_path "${folder}")
  string(APPEND delete "  RMDir \"$INSTDIR\\${folder_path}\"\n")
endforeach()

file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/orvandex-files.nsh"
     "; The package's files, from ${CPACK_TEMPORARY_DIRECTORY}.\n"
     "!macro ORVANDEX_INSTALL_FILES\n${install}  SetOutPath \"$INSTDIR\"\n!macroend\n"
     "!macro ORVANDEX_DELETE_FILES\n${delete}!macroend\n")
