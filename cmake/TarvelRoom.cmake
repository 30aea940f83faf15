# One folder of sources is one room: a static library whose link dependencies
# are the only rooms its code may call. Each room publishes its headers
# through an include directory of its own that holds nothing but a link to
# its folder, so "#include "model/globals.h"" compiles only in a room that
# links tarvel_model: a call in a direction the layout forbids fails to build.
#
#   tarvel_room(NAME <target> DIR <folder>
#               [USES <rooms whose headers this room's headers include>...]
#               [CALLS <rooms used only inside this room's sources>...]
#               [LIBS <outside libraries, public>...] [PRIVATE_LIBS <...>...])
#
# A folder without a .cpp yet is an interface library, so the rooms above it
# can name it before it holds code. Rooms named in USES or CALLS that do not
# exist yet are left out.
function(tarvel_room)
  cmake_parse_arguments(R "" "NAME;DIR" "USES;CALLS;LIBS;PRIVATE_LIBS" ${ARGN})
  set(include_dir ${PROJECT_BINARY_DIR}/include/${R_NAME})
  get_filename_component(parent ${include_dir}/${R_DIR} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${R_DIR} ${include_dir}/${R_DIR} SYMBOLIC)

  set(uses)
  foreach(room IN LISTS R_USES)
    if(TARGET ${room})
      list(APPEND uses ${room})
    endif()
  endforeach()
  set(calls)
  foreach(room IN LISTS R_CALLS)
    if(TARGET ${room})
      list(APPEND calls ${room})
    endif()
  endforeach()

  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${R_DIR}/*.cpp)
  if(sources)
    add_library(${R_NAME} STATIC ${sources})
    # Position-independent, so libgardix.so can carry the rooms it needs;
    # without semantic interposition (nothing here is meant to be replaced
    # from outside), so the compiler still inlines as it does for the program.
    set_target_properties(${R_NAME} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${R_NAME} PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-fno-semantic-interposition>)
    target_include_directories(${R_NAME} PUBLIC ${include_dir})
    target_link_libraries(${R_NAME} PUBLIC ${uses} ${R_LIBS} PRIVATE ${calls} ${R_PRIVATE_LIBS})
  else()
    add_library(${R_NAME} INTERFACE)
    target_include_directories(${R_NAME} INTERFACE ${include_dir})
    target_link_libraries(${R_NAME} INTERFACE ${uses} ${calls} ${R_LIBS})
  endif()
endfunction()
