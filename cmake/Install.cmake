# What "cmake --install" puts where, and the Debian package made from it:
#   bin/tessaloom, bin/tessaloom-compare
#   share/tessaloom/{Models,Textures}  the default data, found by the program beside its bin/
#   share/doc/tessaloom/               README and docs/
#   share/man/man1/tessaloom.1
include(GNUInstallDirs)

install(TARGETS tessaloom RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/compare-results DESTINATION ${CMAKE_INSTALL_BINDIR}
  RENAME tessaloom-compare)

# The data folder is fixed relative to the program (bin/../share/tessaloom), so it
# does not follow CMAKE_INSTALL_DATADIR.
set(TL_INSTALL_DATA share/tessaloom)
set(TL_INSTALL_DOC ${CMAKE_INSTALL_DATAROOTDIR}/doc/tessaloom)
install(FILES ${CMAKE_SOURCE_DIR}/Models/dragon.ply ${CMAKE_SOURCE_DIR}/Models/ModelLoaderDescriptor.tsr
  DESTINATION ${TL_INSTALL_DATA}/Models)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Models/descriptor DESTINATION ${TL_INSTALL_DATA}/Models
  PATTERN "*_log.txt" EXCLUDE PATTERN "*.tmp*" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/Textures/texture.png DESTINATION ${TL_INSTALL_DATA}/Textures)

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${TL_INSTALL_DOC})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${TL_INSTALL_DOC}
  PATTERN "tessaloom.1" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/docs/tessaloom.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME tessaloom)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Interactive OpenGL rendering test-bed and benchmark")
set(CPACK_PACKAGE_CONTACT "Tessaloom developers <tessaloom@localhost>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tessaloom)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The shared libraries the program links are worked out by dpkg-shlibdeps; the
# compare tool needs Python 3 and matplotlib.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, python3-matplotlib")
set(CPACK_STRIP_FILES ON)
include(CPack)
