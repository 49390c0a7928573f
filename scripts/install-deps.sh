#!/usr/bin/env bash
# Installs what building, running and testing the clicker needs on Debian 12
# (as root, or through sudo): the host and MinGW-w64 compilers, GoogleTest,
# Google Benchmark, clang with libFuzzer, GTK 4 with the X libraries of the
# Linux edition, 32-bit Wine with Xvfb, xdotool and xset, the accessibility
# bus the Linux edition's tests read it through, CJK fonts and the
# zh_CN.UTF-8 locale; desktop-file-validate for the installed desktop entry
# and zip for the Windows release archive. Does nothing that is already done.
set -euo pipefail

packages=(
    cmake make g++ googletest libgtest-dev libbenchmark-dev
    g++-mingw-w64-i686 binutils-mingw-w64-i686
    clang libclang-rt-14-dev
    pkg-config libgtk-4-dev libx11-dev libxtst-dev libxres-dev
    desktop-file-utils zip
    wine wine32 fonts-wine
    xvfb xauth x11-utils x11-xserver-utils xdotool imagemagick
    fonts-wqy-microhei fonts-wqy-zenhei locales
    python3 python3-pefile
    dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        as_root dpkg --add-architecture i386
    fi
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi

# Wine takes its ANSI code page from the locale: zh_CN.UTF-8 gives 936 (GBK).
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
    as_root sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null
fi
