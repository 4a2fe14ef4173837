# Runs inside `cmake --install`, after the bundle's files are in place; the install rules set
# TESSARAN_INSTALL_APPEX, TESSARAN_INSTALL_LAUNCHER, TESSARAN_INSTALL_ENTRY (relative to the
# prefix) and TESSARAN_ENTRY_TEMPLATE.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

# Installing may rewrite the extension's executable (its run path, --strip): seal the digest of
# the file that now sits in the bundle, as the build sealed its own.
set(exe "${root}/${TESSARAN_INSTALL_APPEX}/Contents/MacOS/TessaranFinder")
set(digest "${root}/${TESSARAN_INSTALL_APPEX}/Contents/CodeDigest")
message(STATUS "Sealing: ${digest}")
file(SHA256 "${exe}" sum)
file(WRITE "${digest}" "${sum}\n")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${digest}")

# The menu entry starts the launcher by its absolute path, which holds the prefix given now
# (not DESTDIR). Quoted as the desktop-entry format asks: inside double quotes " ` $ \ take a
# backslash; then every backslash doubles as a string escape, and % doubles (no field code).
set(program "${CMAKE_INSTALL_PREFIX}/${TESSARAN_INSTALL_LAUNCHER}")
string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" quoted "${program}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(TESSARAN_EXEC "\"${quoted}\"")
set(entry "${root}/${TESSARAN_INSTALL_ENTRY}")
message(STATUS "Installing: ${entry}")
configure_file("${TESSARAN_ENTRY_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
