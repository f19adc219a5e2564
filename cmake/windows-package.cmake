# The portable zip: one folder that runs from anywhere, with everything nupeka.exe loads beside it.
# `cpack` (ZIP) packs what these rules and the install() of app/ and resources/ put there;
# `cmake --install <build> --prefix <folder> --strip` makes the same folder.

set(package_dlls)
function(install_dll destination file name)
  install(PROGRAMS "${file}" DESTINATION ${destination})
  set(package_dlls ${package_dlls} "\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/${name}\"" PARENT_SCOPE)
endfunction()

# Qt and the plugins the program loads: the windows platform, the style of today's Windows (without
# it the window has the old Windows look; cmake/windows-style.cmake) and .ico images (the About
# picture is an icon).
include(${CMAKE_CURRENT_LIST_DIR}/windows-style.cmake)
foreach(target Qt6::Core Qt6::Gui Qt6::Widgets)
  install_dll(. "$<TARGET_FILE:${target}>" "$<TARGET_FILE_NAME:${target}>")
endforeach()
install_dll(platforms "$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>" "$<TARGET_FILE_NAME:Qt6::QWindowsIntegrationPlugin>")
install_dll(styles "$<TARGET_FILE:${nupeka_windows_style}>" "${nupeka_windows_style_dll}")
install_dll(imageformats "$<TARGET_FILE:Qt6::QICOPlugin>" "$<TARGET_FILE_NAME:Qt6::QICOPlugin>")
# Qt's own buttons in Japanese (はい, いいえ); the program looks for it in "translations" beside itself.
install(FILES ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}/qtbase_ja.qm DESTINATION translations)

# The GCC runtime that the program and Qt were linked against.
if(MINGW)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is.")
    endif()
    file(REAL_PATH "${path}" path)
    install_dll(. "${path}" ${dll})
  endforeach()
endif()

# The licences the DLLs come under, for whoever passes the folder on, with Windows' line ends.
set(NUPEKA_LICENSES /usr/share/common-licenses CACHE PATH "Folder that holds the LGPL-3 and GPL-3 texts")
foreach(licence LGPL-3 GPL-3)
  if(NOT EXISTS ${NUPEKA_LICENSES}/${licence})
    message(WARNING "${NUPEKA_LICENSES}/${licence} is missing: the package goes without it.")
    continue()
  endif()
  file(READ ${NUPEKA_LICENSES}/${licence} text)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/licenses/${licence}.txt CONTENT "${text}" NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/licenses/${licence}.txt DESTINATION licenses)
endforeach()

# Stripped like nupeka.exe when the install strips (cpack does, CPACK_STRIP_FILES): install(TARGETS)
# strips its own target only.
list(JOIN package_dlls " " package_dlls)
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded ${package_dlls} COMMAND_ERROR_IS_FATAL ANY)
  endif()
")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME nupeka)
set(CPACK_PACKAGE_VENDOR "ペクタ")
set(CPACK_PACKAGE_FILE_NAME nupeka-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
# For scripts/windows.sh, which checks the zip holds it.
set(CPACK_NUPEKA_STYLE_DLL styles/${nupeka_windows_style_dll})
include(CPack)
