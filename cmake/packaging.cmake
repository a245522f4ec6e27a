# The Debian package: `cpack --preset release` in the release build, or scripts/package.
# Installs under /usr; dpkg-shlibdeps derives the runtime dependencies from the linked
# libraries, so they follow whatever Debian's Qt and libcanberra packages are called.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME yippyippcpu)
set(CPACK_PACKAGE_VENDOR "The yippYippCPU developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tray dog that barks at apps hogging the CPU or memory")
set(CPACK_PACKAGE_DESCRIPTION
    "A small animated dog lives in the tray and keeps an eye on every app you run. It samples the
CPU time and memory of your processes every few seconds, folds helpers into their apps, and
barks when an app stays over its limit while the machine is under strain, or when one process
spins a whole core for too long.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The yippYippCPU developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The bark's fallback is the freedesktop theme's "dialog-warning".
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS sound-theme-freedesktop)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
