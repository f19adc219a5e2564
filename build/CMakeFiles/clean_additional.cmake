# Additional clean files
cmake_minimum_required(VERSION 3.16)

if("${CONFIG}" STREQUAL "" OR "${CONFIG}" STREQUAL "RelWithDebInfo")
  file(REMOVE_RECURSE
  "CMakeFiles/nupeka_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/nupeka_autogen.dir/ParseCache.txt"
  "CMakeFiles/nupeka_core_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/nupeka_core_autogen.dir/ParseCache.txt"
  "CMakeFiles/nupeka_ui_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/nupeka_ui_autogen.dir/ParseCache.txt"
  "nupeka_autogen"
  "nupeka_core_autogen"
  "nupeka_ui_autogen"
  )
endif()
