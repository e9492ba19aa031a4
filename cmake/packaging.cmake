# What a Windows user downloads: Pelitravion-<version>-win32.zip, made by
# CPack (cmake --build BUILD --target package), holding the program, the
# built-in engine beside it and a note on what they need. The version is
# the one of the program's own version block.
file(STRINGS ${CMAKE_SOURCE_DIR}/res/Pelitravion.rc PELITRAVION_VERSION_LINE REGEX "VALUE \"ProductVersion\"")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+" PELITRAVION_VERSION "${PELITRAVION_VERSION_LINE}")
if(NOT PELITRAVION_VERSION)
    message(FATAL_ERROR "no ProductVersion in res/Pelitravion.rc")
endif()

# Read with Notepad: CR LF line ends.
configure_file(${CMAKE_SOURCE_DIR}/res/README-win32.txt.in ${CMAKE_BINARY_DIR}/package/README.txt @ONLY
               NEWLINE_STYLE CRLF)
install(TARGETS Pelitravion RUNTIME DESTINATION .)
install(TARGETS devtools_engine RUNTIME DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/package/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Pelitravion)
set(CPACK_PACKAGE_VENDOR Pelitravion)
set(CPACK_PACKAGE_VERSION ${PELITRAVION_VERSION})
set(CPACK_PACKAGE_FILE_NAME Pelitravion-${PELITRAVION_VERSION}-win32)
# Unpacked, the zip makes one folder of that name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The engine without its debugging sections; the program is linked stripped.
set(CPACK_STRIP_FILES ON)
include(CPack)
