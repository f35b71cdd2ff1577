# The Debian package: `cpack -G DEB` in the build folder writes brevolin_<version>_<arch>.deb with
# the program, brevolin-cli, the socket library in /usr/lib/<arch>/brevolin/, the desktop entry,
# the MIME type, the icons, the AppStream description, the manual pages and the shell completion.
# Its dependencies are the Debian packages of the libraries it links (dpkg-shlibdeps).

set(BREVOLIN_MAINTAINER "Brevolin maintainers <maintainers@users.noreply.c-seed-bae44922.example>"
    CACHE STRING "The maintainer the package names, as \"Name <address>\"")

# The documentation Debian asks of every package: the copyright and a compressed changelog.
set(doc ${CMAKE_BINARY_DIR}/package-doc)
string(REGEX REPLACE "^(....)(..)(..)$" "\\1-\\2-\\3" build_date ${BREVOLIN_BUILD})
execute_process(COMMAND date -u -R -d ${build_date} OUTPUT_VARIABLE BREVOLIN_CHANGELOG_DATE
                OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${CMAKE_SOURCE_DIR}/app/doc/changelog.in ${doc}/changelog @ONLY)
add_custom_command(
    OUTPUT ${doc}/changelog.gz
    COMMAND gzip -n -9 -c changelog > changelog.gz
    DEPENDS ${doc}/changelog
    WORKING_DIRECTORY ${doc}
    COMMENT "Compressing the package's changelog")
add_custom_target(brevolin_package_doc ALL DEPENDS ${doc}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/app/doc/copyright ${doc}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brevolin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brevolin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Brevolin developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop mail-merge sender")
# The long description, in lines of a Debian control file's width.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Brevolin sends a personalised message to every address of a list. A\n"
    "mailing (a .bvl file) holds a subject and body template with insertion\n"
    "tokens, the data fields and the records, imported from the CSV file of a\n"
    "spreadsheet or from delimited text. On Send every active record gets its\n"
    "merged message over SMTP, with STARTTLS or TLS and login, retries and\n"
    "progress; delivered records are marked, so that none is mailed twice.\n"
    ".\n"
    "brevolin-cli does the same from the shell: send, preview, dry runs into\n"
    "files, and the mailing window's record and message commands.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BREVOLIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies: dpkg-shlibdeps on the programs and the socket library. The programs load the
# socket library at run time rather than link it, and it is private: no shlibs file.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
