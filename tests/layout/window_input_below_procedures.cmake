# Procedure code (every room above the platform, and the program) never
# includes platform/windows/window_input.h: only the display back ends and
# the test driver act as the user. Run with -DROOT=<source directory>.
set(rooms model upgrade data engine security ui register reports admin shell app)
set(found)
foreach(room IN LISTS rooms)
  file(GLOB_RECURSE sources ${ROOT}/${room}/*.h ${ROOT}/${room}/*.cpp)
  foreach(src IN LISTS sources)
    file(STRINGS ${src} hits REGEX "#include[ \t]+[\"<]platform/windows/window_input\\.h[\">]")
    if(hits)
      file(RELATIVE_PATH rel ${ROOT} ${src})
      list(APPEND found ${rel})
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "user input called from procedure code: ${found}")
endif()
message(STATUS "no procedure code includes window_input.h")
