# tessaran_folder(<target> [VIEWS_IN <target>] [CORE <file>…] [X11 <file>…]): adds this folder's
# sources to its library. Files at the folder's top and the platform stand-ins under sim/ and x11/
# go to <target>; files under views/ too, or to the VIEWS_IN library (a lower layer's widgets go
# to the kit's). The CORE files (paths below the folder) are the ones the Qt-Core-only core program
# runs and the X11 files the session's window list: they and their headers build once, into
# tessaran_core and tessaran_x11, and the folder's library leaves them out.
# main.cpp, PlainMove, CoreMain.cpp, WindowedMain.cpp and X11Library.cpp are the executables' and
# the loaded libraries' own.
function(tessaran_folder target)
  cmake_parse_arguments(arg "" "VIEWS_IN" "CORE;X11" ${ARGN})
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tessaran_folder: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_VIEWS_IN)
    set(arg_VIEWS_IN ${target})
  endif()
  file(GLOB top CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/sim/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sim/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/x11/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11/*.h)
  list(FILTER top EXCLUDE REGEX "/(main|CoreMain|PlainMove|WindowedMain|X11Library)\\.(cpp|h)$")
  foreach(kind CORE X11)
    string(TOLOWER ${kind} library)
    set(files ${arg_${kind}})
    # A file named twice would build twice in the unity build.
    set(unique ${files})
    list(REMOVE_DUPLICATES unique)
    if(NOT "${files}" STREQUAL "${unique}")
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: a ${kind} file is named twice")
    endif()
    list(TRANSFORM files PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    # Their headers too, so that only their library runs moc on them.
    foreach(source ${files})
      if(NOT EXISTS ${source})
        message(FATAL_ERROR "${kind} file ${source} does not exist")
      endif()
      string(REGEX REPLACE "\\.cpp$" ".h" header ${source})
      if(EXISTS ${header})
        list(APPEND files ${header})
      endif()
    endforeach()
    if(files)
      target_sources(tessaran_${library} PRIVATE ${files})
      list(REMOVE_ITEM top ${files})
    endif()
  endforeach()
  if(top)
    target_sources(${target} PRIVATE ${top})
  endif()
  file(GLOB views CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/views/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/views/*.h)
  if(views)
    target_sources(${arg_VIEWS_IN} PRIVATE ${views})
  endif()
endfunction()
