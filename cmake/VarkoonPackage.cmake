# `make package`: the Debian package of what `cmake --install` puts in place,
# built by CPack with the project's one version.
set(VARKOON_HOMEPAGE https://github.com/varkoon/varkoon)
set(VARKOON_MAINTAINER "The Varkoon developers <varkoon@users.noreply.github.com>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varkoon)
set(CPACK_PACKAGE_VENDOR "The Varkoon developers")
set(CPACK_PACKAGE_CONTACT "${VARKOON_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# CPack otherwise keeps the umask's permissions for the folders it makes.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chiptune music editor for a four-channel sound chip")
set(CPACK_PACKAGE_DESCRIPTION
    "Varkoon composes chiptune songs for two pulse channels, a wave channel\n"
    "and a noise channel that plays drums. A song is an order of patterns\n"
    "with an intro and a loop, arranged in a sequencer strip and edited in a\n"
    "piano roll. Notes can slide, shake and arpeggiate, channels have\n"
    "envelopes, and the wave channel plays presets or a drawn wave.\n"
    "\n"
    "Notes can be played in from the keyboard or a MIDI keyboard, Standard\n"
    "MIDI Files imported, and songs exported for games: seamless loops with\n"
    "loop points, fades and stems, as WAV, FLAC, Ogg Vorbis, MP3 or MIDI.\n"
    "The package also holds varkoon-cli, which exports and plays songs\n"
    "without a window.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VARKOON_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARKOON_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the editor loads at run time that no linker sees: Qt's X11 and Wayland
# platform plugins, and LAME, which libsndfile opens for MP3.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland, libmp3lame0")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
