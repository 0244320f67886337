# What `cmake --install` puts on the system, and the Debian package CPack
# builds from the same rules (`cpack -G DEB`, see scripts/package).

include(GNUInstallDirs)
# After the package, not the project (KavlorDesk).
set(kavlor_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/kavlordesk)

set(kavlor_packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(kavlor_generated_dir ${PROJECT_BINARY_DIR}/generated)

install(TARGETS kavlor kavlor-phonesim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES LICENSE README.md ${kavlor_packaging_dir}/copyright
        DESTINATION ${kavlor_doc_dir})
# The changelog as Debian packages keep it (packaging/changelog, compressed).
set(kavlor_changelog ${kavlor_generated_dir}/changelog.gz)
add_custom_command(OUTPUT ${kavlor_changelog}
  COMMAND gzip -9nc ${kavlor_packaging_dir}/changelog > ${kavlor_changelog}
  DEPENDS ${kavlor_packaging_dir}/changelog VERBATIM)
add_custom_target(kavlor_changelog ALL DEPENDS ${kavlor_changelog})
install(FILES ${kavlor_changelog} DESTINATION ${kavlor_doc_dir})
# udev rules for those who want them (see the README): examples, not active.
install(FILES ${kavlor_packaging_dir}/udev/70-kavlor-mm-ignore.rules
        ${kavlor_packaging_dir}/udev/70-kavlor-uaccess.rules
        DESTINATION ${kavlor_doc_dir}/examples/udev)

# Manual pages from each program's --help and --version, with the name line
# and cross references of packaging/man/PROGRAM.h2m (help2man reads UTF-8
# only from files and the program, not from its own arguments).
find_program(KAVLOR_HELP2MAN help2man)
set(kavlor_man_pages)
function(kavlor_man_page program)
  if(NOT TARGET ${program})
    return()
  endif()
  set(page ${kavlor_generated_dir}/man/${program}.1)
  set(sections ${kavlor_packaging_dir}/man/${program}.h2m)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kavlor_generated_dir}/man
    COMMAND ${KAVLOR_HELP2MAN} --locale=C.UTF-8 --no-info --include=${sections}
            --output=${page} $<TARGET_FILE:${program}>
    COMMAND gzip -9nf ${page}
    DEPENDS ${program} ${sections} VERBATIM)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set(kavlor_man_pages ${kavlor_man_pages} ${page}.gz PARENT_SCOPE)
endfunction()
if(KAVLOR_HELP2MAN)
  foreach(program kavlor kavlordesk kavlor-phonesim)
    kavlor_man_page(${program})
  endforeach()
  add_custom_target(kavlor_man_pages ALL DEPENDS ${kavlor_man_pages})
else()
  message(WARNING "help2man not found: the manual pages are not built")
endif()

set(kavlor_completion ${kavlor_packaging_dir}/kavlor.bash-completion)
if(EXISTS ${kavlor_completion})
  install(FILES ${kavlor_completion} RENAME kavlor
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

# The desktop program with its menu entry and icon. The Czech manual is
# inside the program (its Qt resources), where the help window reads it.
if(TARGET kavlordesk)
  install(TARGETS kavlordesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${kavlor_packaging_dir}/kavlordesk.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${kavlor_packaging_dir}/org.kavlordesk.KavlorDesk.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  set(icon ${PROJECT_SOURCE_DIR}/resources/pictures/KavlorDesk.svg)
  set(icon_dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${icon} RENAME kavlordesk.svg DESTINATION ${icon_dir}/scalable/apps)
  # Menus and panels that take no SVG pick one of these.
  find_program(KAVLOR_RSVG_CONVERT rsvg-convert)
  if(KAVLOR_RSVG_CONVERT)
    set(pngs)
    foreach(size 16 22 24 32 48 64 128 256)
      set(png ${kavlor_generated_dir}/icons/${size}x${size}/kavlordesk.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${kavlor_generated_dir}/icons/${size}x${size}
        COMMAND ${KAVLOR_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${icon}
        DEPENDS ${icon} VERBATIM)
      list(APPEND pngs ${png})
      install(FILES ${png} DESTINATION ${icon_dir}/${size}x${size}/apps)
    endforeach()
    add_custom_target(kavlordesk_icons ALL DEPENDS ${pngs})
  else()
    message(WARNING "rsvg-convert (librsvg2-bin) not found: the PNG icons are not built")
  endif()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavlordesk)
set(CPACK_PACKAGE_VENDOR KavlorDesk)
set(CPACK_PACKAGE_CONTACT "KavlorDesk developers <kavlordesk@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "manager for GSM phones and modems (Czech user interface)")
set(CPACK_PACKAGE_DESCRIPTION
  "KavlorDesk reads and writes the phonebooks, text messages, calendar, business\n"
  "cards, operator logos and ring melodies of a GSM phone or modem on a serial,\n"
  "USB or Bluetooth cable, keeps them safe on the computer and edits them.\n"
  "It brings the desktop program kavlordesk (Qt 6, Czech), the command-line\n"
  "companion kavlor for scripts, and kavlor-phonesim, a simulated phone on a\n"
  "pseudo-terminal.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
# The libraries the programs link (Qt 6, RtMidi, ALSA, ...), as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Czech texts in Qt's own dialogs; a software synthesiser for the melodies.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS fluidsynth)
include(CPack)
