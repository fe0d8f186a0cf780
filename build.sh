#!/usr/bin/env bash
# Sets up a Debian 12 machine for Belongo, builds it and either starts it or runs its tests.
#   ./build.sh run    release build, then start the program
#   ./build.sh test   build with AddressSanitizer and UndefinedBehaviorSanitizer, then run every test
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-}
case "$mode" in
    run | test) ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac

packages=(
    cmake ninja-build g++ pkg-config clang-format
    qt6-base-dev libqt6charts6-dev libqt6opengl6-dev libxkbcommon-dev
    libsqlite3-dev sqlite3
    libzip-dev zip unzip
    libsodium-dev
    libtiff-dev libimagequant-dev libsane-dev libpoppler-qt6-dev libqpdf-dev
    fonts-liberation fonts-liberation2
    qt6-translations-l10n
    poppler-utils qpdf
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)

# A compiler cache, where one is installed, makes rebuilds of unchanged units free.
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

if [ "$mode" = run ]; then
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBELONGO_TESTS=OFF -DBELONGO_BENCH=OFF "${launcher[@]}"
    cmake --build build/release --target belongo -j "$jobs"
    exec build/release/bin/belongo
fi

# One format for all code: a file that drifts from .clang-format fails the run.
find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBELONGO_SANITIZE=ON -DBELONGO_WERROR=ON "${launcher[@]}"
cmake --build build/test -j "$jobs"
cd build/test
ctest --output-on-failure -j "$jobs"
