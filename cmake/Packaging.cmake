# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

# Installation and the Debian package.
#   cmake --install build --prefix P   P/bin/mixtrel, P/share/mixtrel/ (language packs and
#                                      help files), the desktop entry and its icon,
#                                      share/doc/mixtrel/copyright (the licences)
#   cd build && cpack -G DEB           mixtrel_<version>_<arch>.deb, installed under /usr
# The executable's rule is in src/, the packs' and help files' in lang/ and help/.
install(FILES ${CMAKE_SOURCE_DIR}/dist/mixtrel.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/mixtrel.svg DESTINATION share/icons/hicolor/scalable/apps)
# Mixtrel's licence (GPL-3.0-or-later) and those of the libraries it links, in Debian's
# machine-readable copyright format; a Debian package has it in /usr/share/doc/<package>/.
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright DESTINATION share/doc/mixtrel)

# The Debian packages the installed program needs at run time, one a line (Debian 12
# names). The Qt platform plugins (xcb, offscreen) and the windows' font (Liberation
# Sans, src/ui/UiFont.h) are not linked, so they are named here too. A library added
# here needs its licence in dist/copyright.
set(MIXTREL_DEB_DEPENDS
  libc6
  libstdc++6
  libqt6core6
  libqt6gui6
  libqt6widgets6
  libqt6printsupport6
  libqt6uitools6
  qt6-qpa-plugins
  libmpg123-0
  libpulse0
  libsamplerate0
  zlib1g
  libsndfile1
  librubberband2
  libdbus-1-3
  libebur128-1
  libsqlite3-0
  libqm-dsp0
  fonts-liberation
)
list(JOIN MIXTREL_DEB_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, pulseaudio | pipewire-pulse")

set(CPACK_PACKAGE_NAME mixtrel)
set(CPACK_PACKAGE_VENDOR "Mixtrel")
set(CPACK_PACKAGE_CONTACT "Mixtrel developers <mixtrel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DJ program: two or more decks, a cross-fading mixer and a song library")
set(CPACK_PACKAGE_DESCRIPTION "Mixtrel plays MP3 files on player decks with pitch and pre-listening, cross-fades between two of them, plays playlists unattended and keeps a song library indexed by artist, song name, genre and year.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY mixtrel)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
# Directories in the package are rwxr-xr-x whatever the umask of the build, and the
# control files have the modes dpkg expects.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
