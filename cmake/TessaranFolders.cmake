# tessaran_folder(<layer-target>): adds this folder's sources to the library of its layer.
# Engine files at the folder's top go to <layer-target>; files under views/ go to tessaran_ui;
# platform stand-ins under linux/, sim/ and x11/ go with the top. main.cpp is the executables' own.
function(tessaran_folder target)
  file(GLOB top CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/linux/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/linux/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/sim/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sim/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/x11/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11/*.h)
  list(FILTER top EXCLUDE REGEX "/main\\.cpp$")
  if(top)
    target_sources(${target} PRIVATE ${top})
  endif()
  file(GLOB views CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/views/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/views/*.h)
  if(views)
    target_sources(tessaran_ui PRIVATE ${views})
  endif()
endfunction()
