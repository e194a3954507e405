# The installed game: an FHS tree (bin/, share/quorbly, the desktop entry, AppStream metainfo,
# hicolor icons, a man page) and a Debian package of it made by CPack.
include(GNUInstallDirs)

set(QUORBLY_APP_ID org.quorbly.Quorbly)
set(linux_dir ${CMAKE_CURRENT_SOURCE_DIR}/linux)
set(generated_dir ${CMAKE_CURRENT_BINARY_DIR}/linux)

configure_file(${linux_dir}/${QUORBLY_APP_ID}.metainfo.xml
               ${generated_dir}/${QUORBLY_APP_ID}.metainfo.xml @ONLY)
configure_file(${linux_dir}/quorbly.6 ${generated_dir}/quorbly.6 @ONLY)
# Debian wants man pages compressed, without a time stamp in the gzip header.
add_custom_command(OUTPUT ${generated_dir}/quorbly.6.gz
    COMMAND gzip -9 -n -c ${generated_dir}/quorbly.6 > ${generated_dir}/quorbly.6.gz
    DEPENDS ${generated_dir}/quorbly.6
    VERBATIM)
add_custom_target(quorbly_manpage ALL DEPENDS ${generated_dir}/quorbly.6.gz)

install(TARGETS quorbly RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${QUORBLY_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quorbly)
install(FILES ${linux_dir}/${QUORBLY_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated_dir}/${QUORBLY_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${generated_dir}/quorbly.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size 16 24 32 48 64 128 256 512)
    install(FILES ${QUORBLY_ASSET_DIR}/icons/quorbly_${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${QUORBLY_APP_ID}.png)
endforeach()

# The game looks for its assets relative to its own binary, so any copy of the tree runs
# (a staged DESTDIR as much as /usr).
file(RELATIVE_PATH assets_from_binary ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/quorbly)
target_compile_definitions(quorbly_engine PRIVATE QUORBLY_ASSETS_FROM_BINARY="${assets_from_binary}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorbly)
set(CPACK_PACKAGE_VENDOR "The Quorbly developers")
set(CPACK_PACKAGE_CONTACT "The Quorbly developers <games@quorbly.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "marble physics puzzle")
set(CPACK_PACKAGE_DESCRIPTION
    "Shoot the hero marble to knock the ordinary marbles out of their pits.\n\
Eighty levels in four stages, gems, power-ups, a shop and a costume room.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quorbly.org")
include(CPack)
