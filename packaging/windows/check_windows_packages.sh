#!/usr/bin/env bash
# Builds the Windows packages (./dev package-windows) and checks them: the zips' contents, the
# programs' and the installers' resources, then for each architecture the installer's round
# trip under Wine in a fresh prefix (build-wine-package/): a silent install, the files, the
# Start-menu shortcut and the Apps & features entry, the installed orvane.exe started until it
# has drawn its first frame and ended by itself (exit 0), the setup and the uninstaller run
# silently while orvane.exe runs (both refuse, exit status 2, and change nothing), Dump pressed
# from the keyboard (the table in the program's Debug window), a silent uninstall, and nothing
# left behind. Every step says what it checked; the last line says the
# whole run passed. The program's window needs a display: the run goes under xvfb-run, and the
# running program is closed with Alt+F4 through xdotool. Installs the Debian packages it lacks
# (as root, as on CI).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

say() { printf '==> %s\n' "$*"; }
checked() { printf '    ok: %s\n' "$*"; }
fail() {
    printf '    FAILED: %s\n' "$*" >&2
    exit 1
}

if [ "${1:-}" != --under-xvfb ]; then
    needed=(wine wine64 wine32:i386 xvfb xauth unzip xdotool)
    missing=()
    for p in "${needed[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
        say "installing ${missing[*]}"
        DEBIAN_FRONTEND=noninteractive apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
    ./dev package-windows
    exec xvfb-run -a -s '-screen 0 1024x768x24' bash "$0" --under-xvfb
fi

started=$(date +%s%N)

# The texts and the program in one zip per architecture; the program needs nothing but Windows'
# own libraries, carries its icon and version, and its version is the project's.
version=$(sed -n 's/^project(Orvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
declare -A build_of=([x86_64]=build-windows-package-x64 [i686]=build-windows-package-x86)
declare -A tools_of=([x86_64]=x86_64-w64-mingw32 [i686]=i686-w64-mingw32)
for arch in x86_64 i686; do
    packages=${build_of[$arch]}/packages
    zip=$packages/orvane-$version-windows-$arch.zip
    say "the zip: $zip"
    [ -f "$zip" ] || fail "no zip"
    listing=$(unzip -Z1 "$zip")
    for f in orvane.exe README.txt LICENSE.txt; do
        grep -qx "orvane-$version-windows-$arch/$f" <<<"$listing" || fail "the zip lacks $f"
    done
    [ "$(grep -vc '/$' <<<"$listing")" -eq 3 ] || fail "the zip holds more than the three files: $listing"
    checked "orvane.exe, README.txt and LICENSE.txt in orvane-$version-windows-$arch/, nothing else"
    unpacked=$packages/zip-check
    rm -rf "$unpacked" && mkdir -p "$unpacked" && unzip -q "$zip" -d "$unpacked"
    exe=$unpacked/orvane-$version-windows-$arch/orvane.exe
    grep -q $'\r$' "$unpacked/orvane-$version-windows-$arch/README.txt" ||
        fail "README.txt without Windows line ends"
    readme=$(tr -d '\r' <"$unpacked/orvane-$version-windows-$arch/README.txt")
    for heading in "Orvane $version for Windows" "Starting Orvane" "Removing Orvane"; do
        grep -qx "$heading" <<<"$readme" || fail "README.txt lacks \"$heading\""
    done
    grep -qE 'apt-get|\./dev|\.png' <<<"$readme" && fail "README.txt speaks of the Linux build"
    checked "README.txt with Windows line ends, written for Windows (starting, removing)"
    dlls=$("${tools_of[$arch]}-objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | sort -u | paste -sd ' ')
    grep -qiE 'libstdc|libgcc|winpthread|mingw' <<<"$dlls" && fail "orvane.exe needs the compiler's runtime: $dlls"
    checked "orvane.exe ($("${tools_of[$arch]}-objdump" -f "$exe" | sed -n 's/.*file format //p')) needs only $dlls"
    resources=$("${tools_of[$arch]}-windres" -i "$exe" -O rc)
    grep -q 'RT_GROUP_ICON' <<<"$resources" || fail "orvane.exe has no icon"
    grep -q 'RT_MANIFEST' <<<"$resources" || fail "orvane.exe has no manifest"
    for value in "FileVersion\", \"$version" "ProductVersion\", \"$version" \
        'CompanyName", "The Orvane developers' 'FileDescription", "Orvane'; do
        grep -qF "VALUE \"$value" <<<"$resources" || fail "orvane.exe's version lacks $value"
    done
    checked "orvane.exe carries its icon, its manifest and version $version of The Orvane developers"
    setup=$packages/orvane-$version-windows-$arch-setup.exe
    say "the installer: $setup"
    [ -f "$setup" ] || fail "no installer"
    resources=$("${tools_of[$arch]}-windres" -i "$setup" -O rc)
    [ "$(grep -c 'RT_ICON' <<<"$resources")" -eq 4 ] || fail "the installer lacks the program's four icon images"
    for value in "FileVersion\", \"$version" 'CompanyName", "The Orvane developers' \
        "FileDescription\", \"Orvane $version Setup"; do
        grep -qF "VALUE \"$value" <<<"$resources" || fail "the installer's version lacks $value"
    done
    checked "it carries the program's icon and says \"Orvane $version Setup\" of The Orvane developers"
done

# A fresh prefix, without the debugger (a crash would hang in it) and without the menu builder
# (it would copy the Start-menu shortcut into the desktop's menus, outside the prefix).
export WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d;winemenubuilder.exe=d"
export WINEPREFIX
WINEPREFIX=$(pwd)/build-wine-package/prefix
say "making a fresh Wine prefix in $WINEPREFIX"
rm -rf "$WINEPREFIX" && mkdir -p "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
trap 'wineserver -k 2>/dev/null || true' EXIT
checked "prefix made ($(wine cmd /c ver 2>/dev/null | tr -d '\r' | grep -m1 .))"

drive_c=$WINEPREFIX/drive_c
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvane'

# The Apps & features values, as `reg query` prints them (name, type, data), in the view the
# architecture's installer writes.
registry_values() {
    wine reg query "$uninstall_key" "/reg:$1" 2>/dev/null | tr -d '\r' | sed -n 's/^    //p'
}

# The files and folders under a directory, for the report of what is left behind.
left_in() {
    [ -e "$1" ] && find "$1" | sed "s|^$drive_c/||"
    true
}

declare -A bits_of=([x86_64]=64 [i686]=32)
declare -A folder_of=([x86_64]="Program Files" [i686]="Program Files (x86)")
for arch in x86_64 i686; do
    setup=${build_of[$arch]}/packages/orvane-$version-windows-$arch-setup.exe
    install_dir="$drive_c/${folder_of[$arch]}/Orvane"
    say "installing $(basename "$setup") silently"
    wine "$setup" /S >/dev/null 2>&1 </dev/null || fail "the installer failed"
    wineserver -w
    for f in orvane.exe README.txt LICENSE.txt Uninstall.exe; do
        [ -f "$install_dir/$f" ] || fail "not installed: $install_dir/$f"
    done
    [ "$(find "$install_dir" -type f | wc -l)" -eq 4 ] || fail "more installed than expected: $(left_in "$install_dir")"
    checked "C:\\${folder_of[$arch]}\\Orvane holds orvane.exe, README.txt, LICENSE.txt, Uninstall.exe"
    cmp -s "$install_dir/orvane.exe" \
        "${build_of[$arch]}/packages/zip-check/orvane-$version-windows-$arch/orvane.exe" ||
        fail "the installed orvane.exe is not the zip's"
    checked "the installed orvane.exe is the zip's"
    shortcut="$start_menu/Orvane.lnk"
    [ -f "$shortcut" ] || fail "no Start-menu shortcut $shortcut"
    # A shell link keeps its target's path, and here the icon's too.
    [ "$(strings -a "$shortcut" | grep -ci "${folder_of[$arch]}\\\\Orvane\\\\orvane.exe")" -ge 1 ] ||
        fail "the shortcut does not point at orvane.exe"
    checked "Start menu (all users): Orvane.lnk pointing at C:\\${folder_of[$arch]}\\Orvane\\orvane.exe"
    values=$(registry_values "${bits_of[$arch]}")
    for value in "DisplayName    REG_SZ    Orvane" "DisplayVersion    REG_SZ    $version" \
        "Publisher    REG_SZ    The Orvane developers" \
        "DisplayIcon    REG_SZ    C:\\${folder_of[$arch]}\\Orvane\\orvane.exe,0" \
        "UninstallString    REG_SZ    \"C:\\${folder_of[$arch]}\\Orvane\\Uninstall.exe\"" \
        "QuietUninstallString    REG_SZ    \"C:\\${folder_of[$arch]}\\Orvane\\Uninstall.exe\" /S"; do
        grep -qxF "$value" <<<"$values" || fail "the Apps & features entry lacks: $value (has: $values)"
    done
    size=$(sed -n 's/^EstimatedSize    REG_DWORD    //p' <<<"$values")
    [ $((${size:-0})) -gt 0 ] || fail "the Apps & features entry has no size"
    checked "Apps & features ($uninstall_key, ${bits_of[$arch]}-bit view): Orvane $version," \
        "The Orvane developers, its icon, $((size)) KiB, silent uninstall"

    if [ "$arch" = x86_64 ]; then
        say "installing it again, over itself"
        wine "$setup" /S >/dev/null 2>&1 </dev/null || fail "the installer failed the second time"
        wineserver -w
        [ "$(find "$install_dir" -type f | wc -l)" -eq 4 ] ||
            fail "the second install differs: $(left_in "$install_dir")"
        [ -n "$(registry_values 64)" ] || fail "the second install lost the entry"
        checked "the same four files and the one entry"
        say "installing the 32-bit Orvane beside it"
        rc=0
        wine "${build_of[i686]}/packages/orvane-$version-windows-i686-setup.exe" /S \
            >/dev/null 2>&1 </dev/null || rc=$?
        wineserver -w
        [ "$rc" -eq 2 ] || fail "the 32-bit installer did not refuse (exit $rc)"
        [ ! -e "$drive_c/Program Files (x86)/Orvane" ] || fail "the 32-bit installer installed files"
        [ -z "$(registry_values 32)" ] || fail "the 32-bit installer made its entry"
        checked "the 32-bit installer refused (exit $rc) and installed nothing"
    fi

    if [ "$arch" = i686 ]; then
        say "installing the 64-bit Orvane beside it"
        rc=0
        wine "${build_of[x86_64]}/packages/orvane-$version-windows-x86_64-setup.exe" /S \
            >/dev/null 2>&1 </dev/null || rc=$?
        wineserver -w
        [ "$rc" -eq 2 ] || fail "the 64-bit installer did not refuse (exit $rc)"
        [ ! -e "$drive_c/Program Files/Orvane" ] || fail "the 64-bit installer installed files"
        [ -z "$(registry_values 64)" ] || fail "the 64-bit installer made its entry"
        checked "the 64-bit installer refused (exit $rc) and installed nothing"
    fi

    # With --quit-after-first-frame the program ends by itself, with 0, once its first frame
    # is on screen.
    say "starting the installed orvane.exe"
    rc=0
    timeout 30 wine "C:\\${folder_of[$arch]}\\Orvane\\orvane.exe" --quit-after-first-frame \
        >/dev/null 2>&1 </dev/null || rc=$?
    [ "$rc" -ne 124 ] || { wineserver -k 2>/dev/null || true; fail "orvane.exe did not end within 30 s"; }
    [ "$rc" -eq 0 ] || fail "orvane.exe ended with $rc"
    checked "orvane.exe showed its first frame and ended by itself (exit 0)"
    wineserver -w

    say "the setup and the uninstaller while orvane.exe runs"
    wine "C:\\${folder_of[$arch]}\\Orvane\\orvane.exe" >/dev/null 2>&1 </dev/null &
    running=$!
    window=
    for _ in $(seq 100); do
        window=$(xdotool search --name '^Orvane$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "the installed orvane.exe showed no window"
    installed_state() {
        find "$install_dir" "$shortcut" -printf '%P %s %T@\n' | sort
        registry_values "${bits_of[$arch]}"
    }
    before=$(installed_state)
    rc=0
    wine "$setup" /S >/dev/null 2>&1 </dev/null || rc=$?
    [ "$rc" -eq 2 ] || fail "the setup did not refuse while orvane.exe runs (exit $rc)"
    [ "$(installed_state)" = "$before" ] || fail "the setup changed the installed Orvane while it ran"
    checked "the setup refused while orvane.exe runs (exit 2) and changed nothing"
    # Run in place (_?= the folder, the rest of the line, unquoted), the uninstaller's own exit
    # status reaches the caller; run as usual, it hands over to a copy of itself and returns at
    # once with 0, and the copy refuses.
    in_place="_?=C:\\${folder_of[$arch]}\\Orvane"
    rc=0
    # shellcheck disable=SC2086 # split on purpose: Wine joins the words with blanks again
    wine "C:\\${folder_of[$arch]}\\Orvane\\Uninstall.exe" /S $in_place >/dev/null 2>&1 </dev/null || rc=$?
    [ "$rc" -eq 2 ] || fail "the uninstaller (in place) did not refuse while orvane.exe runs (exit $rc)"
    [ "$(installed_state)" = "$before" ] || fail "the uninstaller (in place) changed something while orvane.exe ran"
    checked "the uninstaller run in place refused while orvane.exe runs (exit 2) and changed nothing"
    wine "C:\\${folder_of[$arch]}\\Orvane\\Uninstall.exe" /S >/dev/null 2>&1 </dev/null ||
        fail "the uninstaller's start failed"
    # The copy's end (wineserver -w would wait for orvane.exe too).
    for _ in $(seq 300); do
        [ -z "$(find "$drive_c/users" -path '*/~nsu*.tmp/*' 2>/dev/null)" ] && break
        sleep 0.1
    done
    [ "$(installed_state)" = "$before" ] || fail "the uninstaller changed something while orvane.exe ran: $(left_in "$install_dir")"
    checked "the uninstaller run as usual (its copy) refused too and changed nothing"
    xdotool windowfocus --sync "$window" key alt+F4
    rc=0
    timeout 30 tail --pid="$running" -f /dev/null || rc=$?
    [ "$rc" -eq 0 ] || fail "orvane.exe did not end on Alt+F4"
    wait "$running" || fail "orvane.exe ended with $?"
    wineserver -w
    checked "orvane.exe closed with Alt+F4 (exit 0)"

    # As a person meets it: "Dump  to Debug Window" pressed from the keyboard (Tab from the
    # first button, Space), the table in the program's Debug window; then the main window
    # closed (Alt+F4), and the program ends by itself.
    say "pressing Dump in the installed orvane.exe"
    log=$WINEPREFIX/orvane-$arch.log
    wine "C:\\${folder_of[$arch]}\\Orvane\\orvane.exe" >"$log" 2>&1 </dev/null &
    program=$!
    main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Orvane$' 2>/dev/null | head -n1)
    [ -n "$main" ] || fail "orvane.exe showed no main window"
    sleep 1
    xdotool windowfocus --sync "$main" key Tab space
    debug=$(timeout 20 xdotool search --sync --onlyvisible --name '^Debug$' 2>/dev/null | head -n1)
    [ -n "$debug" ] || fail "no Debug window after Dump"
    grep -q '^Menu Caption' "$log" || fail "the dump wrote no table to standard error"
    checked "Dump showed the Debug window (the table on standard error too)"
    xdotool windowfocus --sync "$main" key alt+F4
    for _ in $(seq 100); do
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$program" 2>/dev/null && { wineserver -k 2>/dev/null || true; fail "orvane.exe did not end when its main window was closed"; }
    wait "$program" || fail "orvane.exe ended with $? after its main window was closed"
    checked "closing the main window ended the program, the Debug window with it"
    wineserver -w

    say "uninstalling silently"
    wine "C:\\${folder_of[$arch]}\\Orvane\\Uninstall.exe" /S >/dev/null 2>&1 </dev/null ||
        fail "the uninstaller failed"
    # The uninstaller runs from a copy of itself in the temporary folder, so that it can remove
    # its own file: wait for that copy to end.
    wineserver -w
    [ ! -e "$install_dir" ] || fail "left behind: $(left_in "$install_dir")"
    checked "C:\\${folder_of[$arch]}\\Orvane is gone"
    [ ! -e "$shortcut" ] || fail "left behind: the shortcut"
    [ -z "$(find "$start_menu" -iname '*orvane*')" ] || fail "left behind in the Start menu: $(find "$start_menu" -iname '*orvane*')"
    checked "no Orvane in the Start menu"
    for view in 32 64; do
        [ -z "$(registry_values "$view")" ] || fail "left behind: $uninstall_key ($view-bit view)"
    done
    wine reg query 'HKLM\Software\The Orvane developers' >/dev/null 2>&1 && fail "left behind: a vendor key"
    checked "no $uninstall_key in either view of the registry"
    left=$(find "$drive_c" -iname '*orvane*' | sed "s|^$drive_c/||")
    [ -z "$left" ] || fail "left behind: $left"
    checked "nothing named Orvane anywhere on C:"
done
# NSIS's uninstaller works from a copy of itself in a folder ~nsu*.tmp in the temporary folder:
# the copy is gone, the empty folder stays until the next restart.
working=$(find "$drive_c/users" -maxdepth 3 -name '~nsu*.tmp' -type d | wc -l)
[ -z "$(find "$drive_c/users" -path '*/~nsu*.tmp/*')" ] || fail "the uninstaller's copy stayed"
echo "    note: $working empty working folders of the uninstallers in the temporary folder (~nsu*.tmp)"

tenths=$((($(date +%s%N) - started) / 100000000))
echo "Windows packages checked: 2 zips, and 2 installers installed, started and removed under" \
    "Wine in $((tenths / 10)).$((tenths % 10)) s"
