#!/usr/bin/env bash
# Reads the built program file back: its icon groups, manifest and version
# block (all in language 0x0804), the images inside the icons, and the DLLs
# it imports.
set -u
exe=${1:?usage: check_program_file.sh Pelitravion.exe}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

listing=$(wrestool -l "$exe")

# name size: every icon group holds one 32-bit image of its size.
icon_groups="AAAAA_APPICON:128 IMAGE_FORM_WEB_128:128 IMAGE_TOOLBAR_CLOSE_32:32 IMAGE_TOOLBAR_ADD_32:32
IMAGE_BACK_32:32 IMAGE_FORWARD_32:32 IMAGE_STOP_32:32 IMAGE_REFRESH_32:32"
for entry in $icon_groups; do
    name=${entry%%:*}
    size=${entry##*:}
    grep -q -- "--type=14 --name='$name' --language=2052" <<<"$listing" || fail "icon group $name in language 2052"
    wrestool -x --type=14 --name="$name" "$exe" > "$work/$name.ico" 2>/dev/null
    images=$(icotool -l "$work/$name.ico" 2>/dev/null)
    [ "$(grep -c . <<<"$images")" = 1 ] || fail "$name holds $(grep -c . <<<"$images") images, not one"
    grep -q -- "--width=$size --height=$size --bit-depth=32" <<<"$images" || fail "$name image: $images"
done
first_group=$(grep -- '--type=14' <<<"$listing" | head -n 1)
grep -q "AAAAA_APPICON" <<<"$first_group" || fail "the first icon group is not AAAAA_APPICON: $first_group"

grep -q -- "--type=24 --name=1 --language=2052" <<<"$listing" || fail "manifest 1 in language 2052"
manifest=$(wrestool -x --raw --type=24 --name=1 "$exe")
for field in 'version="2018.8919.8001.0"' 'processorArchitecture="*"' 'name="Pelitravion"' 'type="win32"' \
             '<description></description>' 'name="Microsoft.Windows.Common-Controls"' 'version="6.0.0.0"' \
             'publicKeyToken="6595b64144ccf1df"' 'language="*"' \
             '{e2011457-1546-43c5-a5fe-008deee3d3f0}' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' \
             '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' \
             'level="asInvoker"' 'uiAccess="false"' '>true</dpiAware>'; do
    grep -qF -- "$field" <<<"$manifest" || fail "manifest lacks $field"
done
[ "$(grep -c 'supportedOS' <<<"$manifest")" = 4 ] || fail "manifest lists other than four systems"

grep -q -- "--type=16 --name=1 --language=2052" <<<"$listing" || fail "version block 1 in language 2052"
wrestool -x --raw --type=16 --name=1 "$exe" > "$work/version.bin"
version_text=$(iconv -f UTF-16LE -t UTF-8 -c < "$work/version.bin" | tr -c '[:print:]' '\n' | grep -v '^$')
for field in 040904E4 FileVersion ProductVersion InternalName OriginalFilename Pelitravion.exe 2018.8919.8001.0 Translation; do
    grep -qxF -- "$field" <<<"$version_text" || fail "version block lacks $field"
done
# The fixed part: signature, then file and product version, flags mask and
# flags, OS, type, subtype, as little-endian 32-bit words.
fixed=$(od -An -tx1 -v "$work/version.bin" | tr -d ' \n' | grep -o 'bd04effe.\{80\}')
expected_fixed="bd04effe 00000100 d722e207 0000411f d722e207 0000411f 3f000000 00000000 00000000 01000000 00000000"
[ "$fixed" = "${expected_fixed// /}" ] || fail "fixed version part: $fixed"
# The translation: language 0x0804, code page 0x04E4.
grep -q '0408e404' <<<"$(od -An -tx1 -v "$work/version.bin" | tr -d ' \n')" || fail "translation 0804/04E4"

# What objdump reads of the headers and the section table. A tool that
# fails or prints nothing would leave every check below nothing to fail on.
headers=$(i686-w64-mingw32-objdump -p "$exe") || fail "objdump could not read the headers"
sections=$(i686-w64-mingw32-objdump -h "$exe") || fail "objdump could not read the section table"
grep -q '^ *[0-9]* \.text ' <<<"$sections" || fail "no .text section in the section table: $sections"

# The GUI subsystem: started from a shell, no console window opens.
subsystem=$(awk '/^Subsystem/ {print $2}' <<<"$headers")
[ "$subsystem" = 00000002 ] || fail "subsystem $subsystem, not the Windows GUI (2)"

# Built without exceptions: the standard library's unwinder and its tables
# (some 80 KiB of .eh_frame) stay out; what is left is the C runtime's own.
# A table without the section has none at all.
eh_frame_hex=$(awk '$2 ~ /^\.eh_fram/ { print $3 }' <<<"$sections")
if [[ "${eh_frame_hex:-0}" =~ ^[0-9a-fA-F]+$ ]]; then
    eh_frame=$((16#${eh_frame_hex:-0}))
    [ "$eh_frame" -le 8192 ] || fail "unwind tables of $eh_frame bytes: exception machinery is linked in"
else
    fail "unwind table size read as '$eh_frame_hex'"
fi

imports=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$headers" | sort -u)
grep -qx kernel32.dll <<<"$imports" || fail "no import of kernel32.dll read: '$imports'"
for dll in $imports; do
    case "$dll" in
        kernel32.dll|user32.dll|gdi32.dll|comctl32.dll|msvcrt.dll|advapi32.dll|shell32.dll|ole32.dll) ;;
        *) fail "imports $dll, which is not a system library" ;;
    esac
done

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "program file: 8 icon groups, manifest and version block in 0x0804; imports: $(echo $imports)"
