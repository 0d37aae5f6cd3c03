# The packages, built by CPack from a release build: the .deb on Linux, the
# zip from the Windows cross build. Names and versions come from project().
set(CPACK_PACKAGE_NAME Mervola)
set(CPACK_PACKAGE_VENDOR "The Mervola developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "extract the attachments of stored mail files")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

# The Japanese manual as one HTML page, for both packages.
find_program(MERVOLA_PANDOC pandoc)
if(MERVOLA_PANDOC)
  set(manual_html ${PROJECT_BINARY_DIR}/manual.html)
  file(GLOB manual_images CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.png)
  # --self-contained puts the screenshots into the page: one file to ship.
  add_custom_command(OUTPUT ${manual_html}
    COMMAND ${MERVOLA_PANDOC} --from=gfm --to=html5 --standalone --self-contained --quiet
      --metadata=lang:ja --metadata=pagetitle:Mervola
      --resource-path=${PROJECT_SOURCE_DIR}/docs/ja
      --output=${manual_html} ${PROJECT_SOURCE_DIR}/docs/ja/manual.md
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/ja/manual.md ${manual_images} VERBATIM)
  add_custom_target(mervola-manual ALL DEPENDS ${manual_html})
else()
  message(STATUS "pandoc not found: the manual is left out of the packages")
endif()

if(WIN32)
  # Mervola-<version>-win64.zip: the two programs, the manual and the licence
  # side by side, so that Mervola64.ini lands beside Mervola.exe wherever the
  # user unpacks it. Only this component goes in; the bin/ rules stay for
  # a plain cmake --install.
  if(MERVOLA_PANDOC)
    install(FILES ${manual_html} DESTINATION . COMPONENT win64zip)
  endif()
  install(TARGETS Mervola mervola-cli RUNTIME DESTINATION . COMPONENT win64zip)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . COMPONENT win64zip)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME Mervola-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL win64zip)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
else()
  # mervola_<version>_amd64.deb: everything the install rules put, under /usr.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mervola)
  # The man pages point here.
  if(MERVOLA_PANDOC)
    install(FILES ${manual_html} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mervola)
  endif()

  # The programs built with the hardening flags that dpkg-buildflags gives
  # on Debian 12 (hardening=+all; PIE is the compiler's default), as lintian
  # expects of a package. Not with the sanitizers, which bring their own.
  if(NOT MERVOLA_SANITIZE AND NOT MERVOLA_FUZZ)
    target_compile_options(mervola_build_flags INTERFACE
      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>
      -fstack-protector-strong -fstack-clash-protection -fcf-protection
      -Wformat -Werror=format-security)
    target_link_options(mervola_build_flags INTERFACE -Wl,-z,relro -Wl,-z,now)
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_PACKAGE_NAME mervola)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Mervola developers <developers@mervola.example.org>")
  set(CPACK_DEBIAN_PACKAGE_SECTION mail)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Mervola reads the stored mail files (.eml, .txt or .alm) of a folder, walks\n"
    "their MIME structure and writes every base64 attachment into a file of its\n"
    "own, named after the mail and the attachment. Japanese attachment names in\n"
    "ISO-2022-JP or Shift_JIS are decoded. Every step goes to a log file, and a\n"
    "size check reports mails whose attachments came out much smaller than the\n"
    "mail. It comes as a window (mervola) and a command line (mervola-cli).")
  # The libraries come from dpkg-shlibdeps; Qt's platform plugins and a
  # Japanese font are not linked, so they are named here.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  # Qt's own texts (the folder dialog) in Japanese come with its translations.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-noto-cjk, qt6-translations-l10n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

  # Debian wants the changelog of a native package as changelog.gz.
  set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${changelog} @ONLY)
  find_program(MERVOLA_GZIP gzip REQUIRED)
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${MERVOLA_GZIP} -9nkf ${changelog}
    DEPENDS ${changelog} VERBATIM)
  add_custom_target(mervola-changelog ALL DEPENDS ${changelog}.gz)
  install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mervola)

  # The window's man page (the command line's comes with its own rules).
  if(TARGET mervola)
    set(window_man ${PROJECT_BINARY_DIR}/packaging/mervola.1)
    add_custom_command(OUTPUT ${window_man}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/frontends/qt/mervola.1 ${window_man}
      COMMAND ${MERVOLA_GZIP} -9nf ${window_man}
      DEPENDS ${PROJECT_SOURCE_DIR}/frontends/qt/mervola.1 VERBATIM)
    add_custom_target(mervola-man ALL DEPENDS ${window_man}.gz)
    install(FILES ${window_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()

include(CPack)
