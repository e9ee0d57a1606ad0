# Installing the programs for a Linux desktop and packaging them as a .deb:
#   cmake --install BUILD --prefix PREFIX   bin/ Torvin_LQ, torvin-lq-cli, devsim;
#                                            a desktop entry, icons, the CLI's man page and
#                                            the simulator's device texts under share/
#   cpack -G DEB  (in BUILD)                 the same as a Debian package for /usr
# Both need the target torvin_programs built.
include(GNUInstallDirs)

set(TORVIN_PACKAGING ${TORVIN_ROOT}/packaging)
set(TORVIN_DATA_NAME torvin-lq)

# Where an installed executable finds the installed data, relative to its own folder.
file(RELATIVE_PATH TORVIN_BIN_TO_DATA
  /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_DATADIR})
# An executable with the desktop entry installed beside it is an installed program: it keeps
# the user's files in the user's folders, not in its own.
target_compile_definitions(torvin_core PRIVATE
  TORVIN_INSTALLED_MARK="${TORVIN_BIN_TO_DATA}/applications/${TORVIN_DATA_NAME}.desktop")
target_compile_definitions(devsim_lib PRIVATE
  DEVSIM_INSTALLED_FIXTURES="${TORVIN_BIN_TO_DATA}/${TORVIN_DATA_NAME}/fixtures")

install(TARGETS Torvin_LQ torvin-lq-cli devsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TORVIN_PACKAGING}/${TORVIN_DATA_NAME}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${TORVIN_ROOT}/tests/fixtures/devsim
  DESTINATION ${CMAKE_INSTALL_DATADIR}/${TORVIN_DATA_NAME}/fixtures
  PATTERN README.md EXCLUDE)

# The icon: drawn as SVG, rendered to the usual PNG sizes at build time.
set(TORVIN_ICON_SVG ${TORVIN_PACKAGING}/${TORVIN_DATA_NAME}.svg)
install(FILES ${TORVIN_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(TORVIN_RSVG_CONVERT rsvg-convert)
set(TORVIN_ICON_PNGS)
if(TORVIN_RSVG_CONVERT)
  foreach(size 16 24 32 48 64 128 256)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/${TORVIN_DATA_NAME}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${TORVIN_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${TORVIN_ICON_SVG}
      DEPENDS ${TORVIN_ICON_SVG}
      COMMENT "Icon ${size}x${size}")
    list(APPEND TORVIN_ICON_PNGS ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(WARNING "rsvg-convert not found (scripts/setup installs it): no PNG icons")
endif()
add_custom_target(torvin_icons ALL DEPENDS ${TORVIN_ICON_PNGS})

# The CLI's manual page, written by the CLI from the same text as its --help.
set(TORVIN_MAN ${CMAKE_CURRENT_BINARY_DIR}/man/torvin-lq-cli.1)
add_custom_command(OUTPUT ${TORVIN_MAN}.gz
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:torvin-lq-cli> -DOUT=${TORVIN_MAN}
    -P ${TORVIN_ROOT}/cmake/ManPage.cmake
  DEPENDS torvin-lq-cli ${TORVIN_ROOT}/cmake/ManPage.cmake
  COMMENT "Manual page of torvin-lq-cli")
add_custom_target(torvin_man ALL DEPENDS ${TORVIN_MAN}.gz)
install(FILES ${TORVIN_MAN}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Everything the install rules copy, so that an install needs only this target built.
add_custom_target(torvin_programs)
add_dependencies(torvin_programs Torvin_LQ torvin-lq-cli devsim torvin_icons torvin_man)

# The Debian package. Its dependencies are worked out from the libraries the programs
# link (dpkg-shlibdeps), plus the Qt platform plugins that the window loads at run time.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()
set(CPACK_PACKAGE_NAME ${TORVIN_DATA_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Torvin_LQ developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "setup and service tool for IP cameras and network video recorders")
set(CPACK_PACKAGE_DESCRIPTION
  "Finds the IP cameras and recorders on the LAN, keeps an editable device list, reads and \
saves a device's configuration, and runs maintenance (passwords, reboot, time, firmware, \
logs, settings backup). Includes torvin-lq-cli for scripts and devsim, a simulator of \
cameras and recorders for trying the program without hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Torvin_LQ developers" CACHE STRING
  "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
include(CPack)
