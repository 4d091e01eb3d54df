# What `cmake --install` puts where, and the Debian package that `cpack -G DEB` makes of
# the same files.

install(TARGETS ringstay ringstay-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cmake --install --strip, and the Debian package) also drops the
# compiler's notes, which no program reads.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program ringstay ringstay-admin)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                        RESULT_VARIABLE failed)
        if(failed)
          message(FATAL_ERROR \"objcopy failed on \${program}\")
        endif()
      endforeach()
    endif()")
endif()

# Man pages are installed compressed, as Debian ships them; man reads either form.
set(RINGSTAY_MAN_PAGES man/ringstay.8 man/ringstay-admin.8 man/rg.cfg.5)
set(RINGSTAY_MAN_BUILD ${CMAKE_CURRENT_BINARY_DIR}/man)
find_program(RINGSTAY_GZIP gzip)
set(RINGSTAY_MAN_OUTPUTS)
foreach(page ${RINGSTAY_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE "^.*\\." "" section ${name})
  if(RINGSTAY_GZIP)
    add_custom_command(
      OUTPUT ${RINGSTAY_MAN_BUILD}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${RINGSTAY_MAN_BUILD}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${page} ${RINGSTAY_MAN_BUILD}/${name}
      # -n leaves the name and time out, so the same page always gives the same bytes.
      COMMAND ${RINGSTAY_GZIP} -9nf ${RINGSTAY_MAN_BUILD}/${name}
      DEPENDS ${page}
      VERBATIM)
    list(APPEND RINGSTAY_MAN_OUTPUTS ${RINGSTAY_MAN_BUILD}/${name}.gz)
    install(FILES ${RINGSTAY_MAN_BUILD}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  else()
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()
add_custom_target(ringstay_man_pages ALL DEPENDS ${RINGSTAY_MAN_OUTPUTS})

# The README as installed leaves out what only the source tree has (building, the
# scripts, the build folders), so that it points at nothing that is not installed.
set(RINGSTAY_DOC_BUILD ${CMAKE_CURRENT_BINARY_DIR}/doc)
add_custom_command(
  OUTPUT ${RINGSTAY_DOC_BUILD}/README.md
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/README.md
          -DOUT=${RINGSTAY_DOC_BUILD}/README.md -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/InstalledReadme.cmake
  DEPENDS README.md cmake/InstalledReadme.cmake
  VERBATIM)
set(RINGSTAY_DOC_OUTPUTS ${RINGSTAY_DOC_BUILD}/README.md)
install(FILES ${RINGSTAY_DOC_BUILD}/README.md HOSTS.md NEWS DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The changelog, compressed, under the name Debian looks for.
if(RINGSTAY_GZIP)
  add_custom_command(
    OUTPUT ${RINGSTAY_DOC_BUILD}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RINGSTAY_DOC_BUILD}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog
            ${RINGSTAY_DOC_BUILD}/changelog
    COMMAND ${RINGSTAY_GZIP} -9nf ${RINGSTAY_DOC_BUILD}/changelog
    DEPENDS packaging/changelog
    VERBATIM)
  list(APPEND RINGSTAY_DOC_OUTPUTS ${RINGSTAY_DOC_BUILD}/changelog.gz)
  install(FILES ${RINGSTAY_DOC_BUILD}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES packaging/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
add_custom_target(ringstay_docs ALL DEPENDS ${RINGSTAY_DOC_OUTPUTS})
# The licence, under the name and in the form Debian looks for.
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES examples/rg.cfg examples/valid.txt examples/invalid.txt examples/ldbye.txt
              examples/EXITINFO.BBS
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The validation commands and the door wrapper of HOSTS.md's recipes, ready to copy.
file(GLOB RINGSTAY_EXAMPLE_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/examples/*.sh)
install(PROGRAMS ${RINGSTAY_EXAMPLE_SCRIPTS} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ringstay)
set(CPACK_PACKAGE_VENDOR "The Ringstay developers")
set(CPACK_PACKAGE_CONTACT "The Ringstay developers <ringstay@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "call-back validation door for dial-up BBSes")
# One line each, as the control file wants them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A door program that a bulletin-board system starts while a caller is on line."
  "It checks the caller's phone number against the sysop's rules, dials the"
  "caller back through a Hayes modem (a serial port, a USB modem or an RFC 2217"
  "port server), asks for the password and raises the caller's access in the"
  "EXITINFO.BBS drop file. ringstay-admin checks a configuration and looks after"
  "the directory of verified numbers.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library dependencies are read off the binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/package)
include(CPack)
