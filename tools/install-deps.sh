#!/usr/bin/env bash
# Installs what building and testing Pelitravion needs on Debian, and only
# what is missing: with everything present it asks apt nothing.
set -eu

packages=(
    cmake ninja-build
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
    googletest
    wine wine32:i386
    xvfb xauth xdotool x11-utils x11-apps imagemagick
    x11vnc novnc websockify python3 python3-cryptography
    icoutils fonts-wine
    fonts-wqy-microhei
    chromium nlohmann-json3-dev libstb-dev
    locales
    clang libclang-rt-14-dev
)

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
fi
as_root apt-get update -qq
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
