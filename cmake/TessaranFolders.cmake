# tessaran_folder(<target> [VIEWS_IN <target>]): adds this folder's sources to its library.
# Files at the folder's top and the platform stand-ins under sim/ and x11/ go to <target>;
# files under views/ too, or to the VIEWS_IN library (a lower layer's widgets go to the kit's).
# main.cpp, PlainMove, CoreMain.cpp, WindowedMain.cpp and X11Library.cpp are the executables' and
# the loaded libraries' own; the files of TESSARAN_CORE_SOURCES and TESSARAN_X11_SOURCES (and
# their headers) are built once, in tessaran_core and tessaran_x11.
function(tessaran_folder target)
  cmake_parse_arguments(arg "" "VIEWS_IN" "" ${ARGN})
  if(NOT arg_VIEWS_IN)
    set(arg_VIEWS_IN ${target})
  endif()
  file(GLOB top CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/sim/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sim/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/x11/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11/*.h)
  list(FILTER top EXCLUDE REGEX "/(main|CoreMain|PlainMove|WindowedMain|X11Library)\\.(cpp|h)$")
  list(REMOVE_ITEM top ${TESSARAN_CORE_SOURCES} ${TESSARAN_X11_SOURCES})
  if(top)
    target_sources(${target} PRIVATE ${top})
  endif()
  file(GLOB views CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/views/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/views/*.h)
  if(views)
    target_sources(${arg_VIEWS_IN} PRIVATE ${views})
  endif()
endfunction()
