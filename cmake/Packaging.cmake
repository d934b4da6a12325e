# The Debian package: `cpack -G DEB` in a build folder configured with the prefix /usr
# (scripts/package.sh does both). Name, version and files come from the project and its
# install() rules; the library dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmoor)
set(CPACK_PACKAGE_VENDOR Brenwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Convert lists of video and audio files in one run")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME quillmoor)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Brenwick Quillmoor developers <quillmoor@brenwick.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description; cpack puts the summary above it as the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quillmoor is a batch media converter for the desktop. Keep a list of video and
audio files, pick a conversion Scenario and a destination folder, and convert
the whole list in one run, with progress for each file and a log.
.
The package holds the program (quillmoor), its command-line front end
(quillmoor-cli) and the worker process that carries out the conversions.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program loads as plugins ships in packages dpkg-shlibdeps already names: the
# platform plugins (xcb for the desktop, offscreen for headless runs) in libqt6gui6 and the
# FFmpeg media back-end the program asks Qt Multimedia for in libqt6multimedia6. The ffmpeg
# tool is not needed: the programs convert through the libraries.
# Help pages and finished folders open through xdg-open; Wayland sessions run the program
# natively with qt6-wayland (through XWayland without it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland")

include(CPack)
