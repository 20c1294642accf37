#!/usr/bin/env bash
# Checks the Debian package that `./dev package` made: its file list, its copyright file
# (machine-readable) and changelog, lintian (no error or warning), that its Depends came from the
# real shared libraries (the Qt runtime, nothing from the build), that the installed program
# answers --version, starts (offscreen) and shows its first frame, and that Dump shows the table
# in its Debug window (X11 and Wayland, real input). Installs the package and removes it again,
# so run it as root on a machine where that is fine (CI).
set -euo pipefail
deb=$(ls "${1:-build-package}"/packages/orvane_*.deb)

files=$(dpkg-deb -c "$deb")
for path in ./usr/bin/orvane ./usr/share/applications/org.orvane.Orvane.desktop \
    ./usr/share/metainfo/org.orvane.Orvane.metainfo.xml \
    ./usr/share/icons/hicolor/16x16/apps/org.orvane.Orvane.png \
    ./usr/share/icons/hicolor/32x32/apps/org.orvane.Orvane.png \
    ./usr/share/man/man1/orvane.1.gz \
    ./usr/share/doc/orvane/copyright ./usr/share/doc/orvane/changelog.gz; do
    grep -q " $path\$" <<<"$files" || { echo "package lacks $path" >&2; exit 1; }
done

version=$(dpkg-deb -f "$deb" Version)
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/orvane/copyright)
head -n1 <<<"$copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    { echo "the copyright file is not in the machine-readable format" >&2; exit 1; }
grep -qx 'License: Expat' <<<"$copyright" || { echo "the copyright file names no licence" >&2; exit 1; }
changelog=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/orvane/changelog.gz | gzip -dc)
head -n1 <<<"$changelog" | grep -q "^orvane ($version) " ||
    { echo "the changelog does not start with version $version: $(head -n1 <<<"$changelog")" >&2; exit 1; }
echo "copyright (machine-readable, Expat) and changelog ($version) in /usr/share/doc/orvane"

# Two tags of level info remain, both explained in the README (Install): the .comment section
# (CPack strips as install -s does) and no bindnow (start-up time).
lintian --fail-on error,warning "$deb"
echo "lintian: no error or warning"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
grep -q 'libqt6widgets6' <<<"$depends" || { echo "Depends lacks the Qt runtime" >&2; exit 1; }
if grep -q -E 'dev\b|-dev' <<<"$depends"; then
    echo "Depends names a development package" >&2
    exit 1
fi

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$(realpath "$deb")" >/dev/null
trap 'DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq orvane >/dev/null' EXIT
[ "$(/usr/bin/orvane --version)" = "orvane $version" ] || { echo "orvane --version is not $version" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen timeout 30 /usr/bin/orvane --quit-after-first-frame
# As a person meets it: Dump pressed with real input, the table in the program's Debug window,
# on X11 with a window manager and on Wayland (tests/debug_window_*_test.sh).
ORVANE_REQUIRE_WINDOW_MANAGER=1 bash "$(dirname "$0")/../tests/debug_window_x11_test.sh" /usr/bin/orvane
ORVANE_REQUIRE_WINDOW_MANAGER=1 bash "$(dirname "$0")/../tests/debug_window_wayland_test.sh" /usr/bin/orvane
echo "package checked: $(basename "$deb")"
