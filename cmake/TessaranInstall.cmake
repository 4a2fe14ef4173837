# `cmake --install build --prefix P`: the bundle under P/lib/tessaran (its layout unchanged, so
# the executable finds its library and the application its extension as in the build tree), a
# launcher P/bin/tessaran, the desktop entry, the icon in the hicolor theme and the AppStream
# metainfo. Files are named after the application's identifier, read from AppIdentity.h so the
# two cannot disagree.
include(GNUInstallDirs)

file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/src/shared/AppIdentity.h tessaran_id_line
     REGEX "appBundleID = QStringLiteral\\(\"[^\"]+\"\\)")
if(NOT tessaran_id_line MATCHES "QStringLiteral\\(\"([^\"]+)\"\\)")
  message(FATAL_ERROR "src/shared/AppIdentity.h: appBundleID not found")
endif()
set(TESSARAN_APP_ID ${CMAKE_MATCH_1})

set(TESSARAN_INSTALL_BUNDLEDIR "lib/tessaran" CACHE STRING
    "Folder under the prefix that holds Tessaran.app (relative to the prefix)")
set(TESSARAN_ICON_SIZES 16 22 24 32 48 64 128 256 512)

set(bundle_dest ${TESSARAN_INSTALL_BUNDLEDIR}/Tessaran.app)
set(appex_dest ${bundle_dest}/Contents/PlugIns/TessaranFinder.appex)
set(staging ${CMAKE_BINARY_DIR}/install-files)

# The launcher finds the bundle relative to itself, so the tree can be staged (DESTDIR) or moved.
file(RELATIVE_PATH TESSARAN_BUNDLE_FROM_BINDIR /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${bundle_dest})
configure_file(resources/install/tessaran.in ${staging}/tessaran @ONLY)
# The installed bundle names its launcher, which the open-at-login entry starts.
file(RELATIVE_PATH tessaran_launcher_from_bundle /prefix/${bundle_dest} /prefix/${CMAKE_INSTALL_BINDIR}/tessaran)
set(TESSARAN_LAUNCHER_ENTRY "\n\t<key>TessaranLauncher</key>\n\t<string>${tessaran_launcher_from_bundle}</string>")
configure_file(resources/Info.plist.in ${staging}/Info.plist @ONLY)
configure_file(resources/install/metainfo.xml.in ${staging}/${TESSARAN_APP_ID}.metainfo.xml @ONLY)
# The entry's Exec is the installed launcher's absolute path, known only at install time.
set(TESSARAN_EXEC "@TESSARAN_EXEC@")
configure_file(resources/install/desktop-entry.in ${staging}/desktop-entry.in @ONLY)

# The icon, drawn at build time from the same geometry as the windows' marks.
add_executable(tessaran_brand_icons src/app/tools/BrandIconsTool.cpp src/app/BrandArtwork.cpp
  src/app/LogoGeometry.cpp)
target_link_libraries(tessaran_brand_icons PRIVATE tessaran_options Qt6::Gui)
set_target_properties(tessaran_brand_icons PROPERTIES UNITY_BUILD OFF)
set(tessaran_icon_outputs ${staging}/icons/hicolor/scalable/apps/${TESSARAN_APP_ID}.svg)
foreach(size ${TESSARAN_ICON_SIZES})
  list(APPEND tessaran_icon_outputs ${staging}/icons/hicolor/${size}x${size}/apps/${TESSARAN_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${tessaran_icon_outputs}
  COMMAND tessaran_brand_icons ${staging}/icons ${TESSARAN_APP_ID} ${TESSARAN_ICON_SIZES}
  DEPENDS tessaran_brand_icons
  COMMENT "Drawing the application icon"
  VERBATIM)
add_custom_target(tessaran_icons ALL DEPENDS ${tessaran_icon_outputs})

install(PROGRAMS ${staging}/tessaran DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${staging}/Info.plist DESTINATION ${bundle_dest}/Contents)
install(TARGETS Tessaran RUNTIME DESTINATION ${bundle_dest}/Contents/MacOS)
install(TARGETS TessaranCore TessaranWindows TessaranX11 LIBRARY DESTINATION ${bundle_dest}/Contents/Frameworks)
install(DIRECTORY DESTINATION ${bundle_dest}/Contents/Resources)
install(FILES ${TESSARAN_APPEX}/Contents/Info.plist DESTINATION ${appex_dest}/Contents)
install(TARGETS TessaranFinder RUNTIME DESTINATION ${appex_dest}/Contents/MacOS)
install(DIRECTORY ${staging}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${staging}/${TESSARAN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Written at install time: what depends on the installed files or on the prefix given then.
install(CODE "set(TESSARAN_INSTALL_APPEX \"${appex_dest}\")
set(TESSARAN_INSTALL_LAUNCHER \"${CMAKE_INSTALL_BINDIR}/tessaran\")
set(TESSARAN_INSTALL_ENTRY \"${CMAKE_INSTALL_DATADIR}/applications/${TESSARAN_APP_ID}.desktop\")
set(TESSARAN_ENTRY_TEMPLATE \"${staging}/desktop-entry.in\")
include(\"${CMAKE_CURRENT_SOURCE_DIR}/cmake/TessaranInstallTime.cmake\")")
