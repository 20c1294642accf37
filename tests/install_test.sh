#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what a desktop needs from it: the program,
# a desktop entry that names it and its icon, the icon at every size in the hicolor theme, and
# AppStream metainfo that points at the desktop entry. The Freedesktop and AppStream
# validators then check the installed files.
#
#   install_test.sh <build dir> <project version>
set -euo pipefail

build=$1
version=$2
id=org.orvane.Orvane
skip=77  # CTest's SKIP_RETURN_CODE for this test

for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is missing (Debian: desktop-file-utils, appstream; ./dev test installs them)"
        exit $skip
    fi
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/usr
cmake --install "$build" --prefix "$prefix" >/dev/null

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
[ -x "$prefix/bin/orvane" ] || fail "bin/orvane is not installed as an executable"
[ -f "$desktop" ] || fail "the desktop entry share/applications/$id.desktop is missing"
[ -f "$metainfo" ] || fail "the metainfo share/metainfo/$id.metainfo.xml is missing"
[ "$failures" -eq 0 ] || exit 1

entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Name)" = Orvane ] || fail "desktop entry Name is '$(entry Name)'"
[ "$(entry Exec)" = orvane ] || fail "desktop entry Exec is '$(entry Exec)', not the installed program"
[ "$(entry Icon)" = "$id" ] || fail "desktop entry Icon is '$(entry Icon)', not $id"

# Each PNG must be a PNG of the size its theme folder says (width and height from IHDR).
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }'; }
for size in 16 32 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    if [ ! -f "$png" ]; then
        fail "icon ${size}x${size} is missing"
    elif [ "$(head -c8 "$png" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
        fail "icon ${size}x${size} is not a PNG"
    elif [ "$(png_size "$png")" != "${size}x${size}" ]; then
        fail "icon ${size}x${size} is $(png_size "$png")"
    fi
done

grep -q "<id>$id</id>" "$metainfo" || fail "metainfo id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch $id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"

echo "--- desktop-file-validate"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
echo "--- appstreamcli validate --no-net"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
# The tree check also matches the metainfo with the installed desktop entry and icons.
echo "--- appstreamcli validate-tree --no-net"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "installed files are complete and valid"
