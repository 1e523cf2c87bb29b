# What a user downloads, made by `cmake --build <build> --target package` (CPack): from the
# Windows build a zip of darvex.exe, darvex-cli.exe, a short read-me and the licence; from the
# native build a .deb of darvex-cli with its manual page (made from its --help by help2man),
# bash completion, and the README (the user's document; DEVELOPMENT.md stays in the source),
# changelog and copyright in /usr/share/doc/darvex-cli.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Darvex")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Looks inside the POD2 archives of a game: lists, extracts and finds entries")
set(CPACK_PACKAGE_CONTACT "Darvex developers <darvex@example.org>")
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_PACKAGE_NAME darvex)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME darvex-${PROJECT_VERSION}-win32)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt.in ${PROJECT_BINARY_DIR}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS darvex RUNTIME DESTINATION .)
  install(TARGETS darvex-cli RUNTIME DESTINATION .)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
else()
  set(CPACK_PACKAGE_NAME darvex-cli)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # dpkg-shlibdeps names the libraries it needs
  # Under the summary line; CPack puts the leading space before each line.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "darvex-cli lists the entries of POD2 archives, extracts them (all, or
those that wildcard patterns choose), tests them, finds entries by name
and writes response files, with the same reader, name checks and
extraction engine as the Windows program Darvex.")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The completion file is read only where bash-completion is installed.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  install(TARGETS darvex-cli RUNTIME DESTINATION bin)

  # The manual page comes from the program's own --help, so it is made anew with the program.
  set(DARVEX_MANPAGE ${PROJECT_BINARY_DIR}/packaging/darvex-cli.1.gz)
  add_custom_command(OUTPUT ${DARVEX_MANPAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/make-manpage.sh $<TARGET_FILE:darvex-cli> ${DARVEX_MANPAGE}
    DEPENDS darvex-cli ${PROJECT_SOURCE_DIR}/packaging/make-manpage.sh
    COMMENT "Making the manual page darvex-cli(1) with help2man")
  add_custom_target(darvex-cli-manpage ALL DEPENDS ${DARVEX_MANPAGE})
  install(FILES ${DARVEX_MANPAGE} DESTINATION share/man/man1)

  set(DARVEX_CHANGELOG ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  add_custom_command(OUTPUT ${DARVEX_CHANGELOG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND gzip -9n < ${PROJECT_SOURCE_DIR}/packaging/changelog > ${DARVEX_CHANGELOG}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
  add_custom_target(darvex-cli-changelog ALL DEPENDS ${DARVEX_CHANGELOG})
  install(FILES ${DARVEX_CHANGELOG} ${PROJECT_SOURCE_DIR}/packaging/copyright
          DESTINATION share/doc/darvex-cli)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/darvex-cli)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/darvex-cli.bash-completion
          DESTINATION share/bash-completion/completions RENAME darvex-cli)

  # The .deb holds only darvex-cli and its documents, so it needs them built, not every test
  # and benchmark of the tree: `cmake --build <build> --target deb`.
  set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
  add_custom_target(deb COMMAND ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
                    WORKING_DIRECTORY ${PROJECT_BINARY_DIR} COMMENT "Making the .deb of darvex-cli")
  add_dependencies(deb darvex-cli darvex-cli-manpage darvex-cli-changelog)
endif()

include(CPack)
