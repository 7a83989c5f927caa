# Installation around the programs, and the Debian package.
#
# Installed here: the manual pages, the AppStream description, the
# installer program, and the package's own documents. The `screenshot`
# target takes the picture the description shows; `package-deb` builds
# packages/tourbook_VERSION_ARCH.deb with cpack, its Qt libraries found by
# dpkg-shlibdeps and named as dependencies.

# The date of this version's release, for the description and the package's
# changelog (kept here beside each other, so that both say the same).
set(TOURBOOK_RELEASE_DATE 2026-12-24)
set(TOURBOOK_RELEASE_TIME "Thu, 24 Dec 2026 12:00:00 +0000")
set(TOURBOOK_MAINTAINER "Tourbook developers <tourbook@example.org>")
set(TOURBOOK_SCREENSHOT_URL "https://tourbook.example.org/screenshots" CACHE STRING
    "Where the pictures of the screenshot target are published")

# Manual pages, written at installation time with the installed data folder.
set(man_pages ${PROJECT_SOURCE_DIR}/docs/man/tourbook-export.1 ${PROJECT_SOURCE_DIR}/docs/man/tourbook-import.1
    ${PROJECT_SOURCE_DIR}/docs/man/tourbook-dedupe.1)
if(TOURBOOK_GUI)
  list(APPEND man_pages ${PROJECT_SOURCE_DIR}/docs/man/tourbook.1
       ${PROJECT_SOURCE_DIR}/docs/man/tourbook-setup.1)
endif()
set(man_output ${PROJECT_BINARY_DIR}/install/man)
install(CODE "
  set(MAN_PAGES \"${man_pages}\")
  set(MAN_OUTPUT \"${man_output}\")
  set(MAN_VERSION \"${PROJECT_VERSION}\")
  set(MAN_DATADIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/ManPages.cmake\")
")
foreach(page IN LISTS man_pages)
  get_filename_component(name ${page} NAME)
  install(FILES ${man_output}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

if(TOURBOOK_GUI)
  # The installer, for installation disks and for removing what it installed.
  install(TARGETS tourbook-setup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  set(metainfo ${PROJECT_BINARY_DIR}/install/org.example.tourbook.metainfo.xml)
  configure_file(${PROJECT_SOURCE_DIR}/shell/org.example.tourbook.metainfo.xml.in ${metainfo} @ONLY)
  install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The pictures of the description, from the program as built, on an
  # invisible X server (xvfb-run, xdotool and ImageMagick's import):
  # screenshots/tourbook-main.png and tourbook-search.png.
  add_custom_target(screenshot
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/screenshot.sh $<TARGET_FILE:tourbook>
            ${PROJECT_SOURCE_DIR}/data ${PROJECT_BINARY_DIR}/screenshots
    COMMENT "Taking the screenshots under Xvfb"
    VERBATIM)
  add_dependencies(screenshot tourbook tourbook-bwcc)
endif()

# The package's documents, where Debian keeps them.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tourbook)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/install/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/install/changelog.gz
  COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/install/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/install/changelog
  VERBATIM)
add_custom_target(tourbook-changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/install/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/install/changelog.gz ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
        DESTINATION ${doc_dir})

# The Debian package. It installs under /usr whatever prefix the tree was
# configured with; every installed text that names a path is written at
# installation time, so it names /usr too.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tourbook)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tourbook developers")
set(CPACK_PACKAGE_CONTACT "${TOURBOOK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "database of music-industry businesses for booking tours")
set(CPACK_PACKAGE_DESCRIPTION "Tourbook holds the clubs, agencies, labels, radio stations, promoters and
other businesses that a booking agent, promoter or touring musician deals
with. A search is built in a chain of small panels (business types, music
types, regions, states, cities, names and the fields to export), and the
matching records go to the clipboard as delimited text, ready to paste into
a spreadsheet, a mail merge or a label program. Searches are saved and run
again, also from scripts with tourbook-export; an editor adds, changes and
deletes records.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOURBOOK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the programs link, Qt among them, are named as
# dependencies by dpkg-shlibdeps from the binaries, with the versions their
# symbols need. libxlsxwriter (the workbook export) is loaded when a
# workbook is written, not linked: its package, named after its soname as
# Debian names library packages, is a dependency of its own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(REGEX REPLACE "^(lib.*)\\.so\\.([0-9]+).*$" "\\1\\2" xlsxwriter_package
  "${TOURBOOK_XLSXWRITER_SONAME}")
# The printed pages are set in DejaVu Sans, embedded in their PDF files.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${xlsxwriter_package}, fonts-dejavu-core")
# The desktop's databases of file types and of applications pick up the
# package's files by their own triggers; the label templates of
# glabels-data add their sheets to the catalogue.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, glabels-data")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

add_custom_target(package-deb
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Building the Debian package in ${PROJECT_BINARY_DIR}/packages"
  VERBATIM)
add_dependencies(package-deb tourbook-export tourbook-changelog)
if(TOURBOOK_GUI)
  # A fresh picture for the description beside every package.
  add_dependencies(package-deb tourbook tourbook-setup tourbook-bwcc screenshot)
endif()
