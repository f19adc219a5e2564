# The style plugin that gives the window the look of the Windows it runs on: Qt 6.7 and later ship
# it as modernwindows (styles/qmodernwindowsstyle.dll), earlier versions as windowsvista
# (styles/qwindowsvistastyle.dll). Sets nupeka_windows_style to the target the machine's Qt has and
# nupeka_windows_style_dll to its file's name.
set(nupeka_windows_style)
foreach(candidate Qt6::QModernWindowsStylePlugin Qt6::QWindowsVistaStylePlugin)
  if(TARGET ${candidate})
    set(nupeka_windows_style ${candidate})
    break()
  endif()
endforeach()
if(NOT nupeka_windows_style)
  message(FATAL_ERROR "This Qt for Windows has neither the modernwindows nor the windowsvista style plugin.")
endif()
get_target_property(location ${nupeka_windows_style} IMPORTED_LOCATION_RELEASE)
if(NOT location)
  get_target_property(configurations ${nupeka_windows_style} IMPORTED_CONFIGURATIONS)
  list(GET configurations 0 configuration)
  get_target_property(location ${nupeka_windows_style} IMPORTED_LOCATION_${configuration})
endif()
get_filename_component(nupeka_windows_style_dll "${location}" NAME)
