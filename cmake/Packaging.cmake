# What a user downloads, made by `cmake --build <build> --target package` (CPack): from the
# Windows build a zip of darvex.exe, darvex-cli.exe and a short read-me; from the native build
# a .deb of darvex-cli.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Darvex")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Looks inside the POD2 archives of a game: lists, extracts and finds entries")
set(CPACK_PACKAGE_CONTACT "Darvex developers <darvex@example.invalid>")
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_PACKAGE_NAME darvex)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME darvex-${PROJECT_VERSION}-win32)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt.in ${PROJECT_BINARY_DIR}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS darvex RUNTIME DESTINATION .)
  install(TARGETS darvex-cli RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
else()
  set(CPACK_PACKAGE_NAME darvex-cli)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # dpkg-shlibdeps names the libraries it needs
  # Under the summary line; CPack puts the leading space before each line.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "darvex-cli lists the entries of POD2 archives, extracts them (all, or those that
match wildcard patterns), finds entries by name and writes response files, with the
same reader, name checks and extraction engine as the Windows program Darvex.")
  install(TARGETS darvex-cli RUNTIME DESTINATION bin)
endif()

include(CPack)
