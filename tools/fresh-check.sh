#!/usr/bin/env bash
# Proves that the README's commands work on a fresh Debian 12 machine: builds a minimal Debian 12
# root (only apt, from this machine's own apt sources), copies the working tree into it and runs
# the commands there. Needs root (chroot and mounts), mmdebstrap, unshare and git. Slow: every
# run builds everything from nothing.
#
#   tools/fresh-check.sh [--test] [--run] [--deb] [--out DIR] [--refresh]
#     --test     ./build.sh test in a fresh root, then in the same root a Release build with the
#                tests (build/release-tests: -DCMAKE_BUILD_TYPE=Release -DBELONGO_TESTS=ON, as a
#                packager builds) and its tests through CTest (the default when no step is named)
#     --run      ./build.sh run in a fresh root under Xvfb; screenshot of the main window
#     --deb      also (implies --run) builds the .deb in that root, installs it with apt into a
#                second fresh root and starts it there as a normal user with a fresh home under
#                Xvfb; screenshot of the main window and a listing of the user's data folder
#     --out DIR  where logs, screenshots and the .deb go (default: fresh-check/ in the tree)
#     --refresh  bootstrap the cached base root again
# The bootstrapped base root is kept as a tarball in ~/.cache/belongo-fresh between runs.
set -euo pipefail

usage() {
    sed -n '2,/^set -euo/{/^#/s/^# \{0,1\}//p}' "$0" >&2
    exit 2
}

repo=$(cd "$(dirname "$0")/.." && pwd)
do_test=0 do_run=0 do_deb=0 refresh=0
out=$repo/fresh-check
while [ $# -gt 0 ]; do
    case "$1" in
        --test) do_test=1 ;;
        --run) do_run=1 ;;
        --deb) do_deb=1 do_run=1 ;;
        --refresh) refresh=1 ;;
        --out)
            [ $# -ge 2 ] || usage
            out=$2
            shift
            ;;
        *) usage ;;
    esac
    shift
done
[ $do_test -eq 1 ] || [ $do_run -eq 1 ] || do_test=1

[ "$(id -u)" -eq 0 ] || { echo "fresh-check: needs root (it mounts and chroots)" >&2; exit 1; }
for tool in mmdebstrap unshare chroot git tar python3; do
    command -v "$tool" >/dev/null || { echo "fresh-check: $tool is missing" >&2; exit 1; }
done

mkdir -p "$out"
out=$(cd "$out" && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/belongo-fresh
base=$cache/base.tar
work=$(mktemp -d "${TMPDIR:-/var/tmp}/belongo-fresh.XXXXXX")
# The mounts live in a private namespace that ends with each step, so nothing is mounted here.
trap 'rm -rf --one-file-system "$work"' EXIT

say() { printf '== %s\n' "$*"; }

if [ $refresh -eq 1 ] || [ ! -f "$base" ]; then
    say "bootstrapping a minimal Debian 12 root into $base"
    mkdir -p "$cache"
    mmdebstrap --variant=apt --format=tar --quiet bookworm "$base.partial"
    mv "$base.partial" "$base"
fi

# new_root NAME: a fresh root from the cached base, with this machine's name resolution.
new_root() {
    local root=$work/$1
    mkdir -p "$root"
    tar -C "$root" -xf "$base"
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    printf '%s\n' "$root"
}

# copy_tree ROOT: the working tree as it is (tracked files with their uncommitted changes, and
# new files not ignored) into ROOT/root/belongo; no build folders.
copy_tree() {
    local target=$1/root/belongo
    mkdir -p "$target"
    (
        cd "$repo"
        git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' f; do
                case "$f" in build/* | fresh-check/*) continue ;; esac
                if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
            done |
            tar --null -T - -cf -
    ) | tar -C "$target" -xf -
}

# in_root ROOT COMMAND: runs a shell command as root inside ROOT with /proc and /dev mounted.
in_root() {
    unshare --mount --fork -- bash -c '
        set -e
        root=$1
        shift
        mount -t proc proc "$root/proc"
        mount -t sysfs sysfs "$root/sys"
        mount --rbind /dev "$root/dev"
        exec chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            HOME=/root LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive /bin/bash -c "$1"
    ' in_root "$1" "$2"
}

# Converts an X window dump (xwd, 24/32-bit TrueColor, as Xvfb writes it) to PNG.
xwd_to_png() {
    python3 - "$1" "$2" <<'EOF'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
header_size, width, height, byte_order, bpp, line = h[0], h[4], h[5], h[7], h[11], h[12]
ncolors = h[19]
if bpp not in (24, 32):
    sys.exit("unexpected xwd depth %d" % bpp)
pixels = data[header_size + ncolors * 12:]
step = bpp // 8
rows = []
for y in range(height):
    row = pixels[y * line:y * line + width * step]
    out = bytearray(b"\0")
    for x in range(0, width * step, step):
        if byte_order == 0:  # least significant byte first: B G R x
            b, g, r = row[x], row[x + 1], row[x + 2]
        else:
            r, g, b = row[x + step - 3], row[x + step - 2], row[x + step - 1]
        out += bytes((r, g, b))
    rows.append(bytes(out))
def chunk(kind, payload):
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
EOF
}

# The commands that start Xvfb inside a root and wait for the program's main window, whose title
# is "Belongo" with the version after it; the first start's questions (no inventory yet: create
# one?) are answered with their default buttons, so that the main window shows an empty
# inventory. Expects $start (the command that starts the program in the background and sets
# $pid) and $shot (the dump inside the root). The display listens only on its socket file inside
# the root, so that roots checked at the same time keep to their own displays.
screenshot_script() {
    cat <<'EOF'
Xvfb :99 -screen 0 1280x1024x24 -nolisten tcp -nolisten local -ac >/tmp/xvfb.log 2>&1 &
xvfb=$!
export DISPLAY=:99
for i in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done
eval "$start"
found=0
waited=0
while kill -0 "$pid" 2>/dev/null && [ $waited -lt 7200 ]; do
    if xwininfo -root -tree 2>/dev/null | grep -Eq '"Belongo [0-9]'; then found=1; break; fi
    sleep 5
    waited=$((waited + 5))
done
status=0
if [ $found -eq 1 ]; then
    sleep 5
    # Message boxes are the program's windows whose titles do not begin with its name.
    for i in $(seq 6); do
        box=""
        for w in $(xdotool search --onlyvisible --classname belongo 2>/dev/null); do
            case "$(xdotool getwindowname "$w")" in Belongo*) ;; *) box=$w ;; esac
        done
        [ -n "$box" ] || break
        echo "answering: $(xdotool getwindowname "$box")"
        xdotool windowfocus --sync "$box" key Return
        sleep 3
    done
    xwininfo -root -tree | grep -E '"Belongo' || true
    xwd -root -silent -out "$shot"
    kill -0 "$pid" 2>/dev/null || status=1
    # With no window manager here, the window's own fixed size is all that sizes it: the client
    # area and the menu bar, nothing more.
    if ! xwininfo -root -tree | grep -E '"Belongo [0-9]' | grep -q ' 623x439+'; then
        echo "the main window is not 623 x 439 (its client area and menu bar)"
        status=1
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
else
    kill "$pid" 2>/dev/null || true
    wait "$pid" || true
    echo "no main window appeared"
    status=1
fi
kill "$xvfb" 2>/dev/null || true
exit $status
EOF
}

results=()
record() { results+=("$1"); say "$1"; }

if [ $do_test -eq 1 ]; then
    say "./build.sh test in a fresh root (log: $out/test.log)"
    root=$(new_root test)
    copy_tree "$root"
    if in_root "$root" 'cd /root/belongo && ./build.sh test' >"$out/test.log" 2>&1; then
        record "PASS ./build.sh test"
    else
        record "FAIL ./build.sh test"
    fi
    tail -n 15 "$out/test.log"
    # The optimiser brings out faults the Debug build hides (GCC checks some template rules only
    # then, and undefined behaviour shows differently), so the tests run optimised as well.
    say "Release build with the tests in that root (log: $out/release-tests.log)"
    if in_root "$root" 'cd /root/belongo &&
            cmake -S . -B build/release-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DBELONGO_TESTS=ON &&
            cmake --build build/release-tests -j "$(nproc)" &&
            cd build/release-tests && ctest --output-on-failure -j "$(nproc)"' \
        >"$out/release-tests.log" 2>&1; then
        record "PASS Release build with the tests"
    else
        record "FAIL Release build with the tests"
    fi
    tail -n 15 "$out/release-tests.log"
    rm -rf --one-file-system "$root"
fi

if [ $do_run -eq 1 ]; then
    say "./build.sh run in a fresh root under Xvfb (log: $out/run.log)"
    root=$(new_root run)
    copy_tree "$root"
    # The display server and its tools are the check's, not the program's.
    in_root "$root" 'apt-get update -qq && apt-get install -y -qq --no-install-recommends xvfb x11-utils x11-apps xdotool' \
        >"$out/run-xvfb.log" 2>&1
    script="cd /root/belongo
start='./build.sh run & pid=\$!'
shot=/root/run.xwd
$(screenshot_script)"
    if in_root "$root" "$script" >"$out/run.log" 2>&1 && [ -f "$root/root/run.xwd" ]; then
        xwd_to_png "$root/root/run.xwd" "$out/run.png"
        record "PASS ./build.sh run: main window shown, screenshot $out/run.png"
    else
        record "FAIL ./build.sh run"
    fi
    tail -n 15 "$out/run.log"

    if [ $do_deb -eq 1 ]; then
        say "building the .deb in that root (log: $out/deb-build.log)"
        rm -f "$out"/belongo_*.deb
        # dpkg-shlibdeps works out the libraries the package depends on.
        if in_root "$root" 'apt-get install -y -qq --no-install-recommends dpkg-dev file &&
                cd /root/belongo && cmake --build build/release -j "$(nproc)" &&
                cd build/release && cpack -G DEB' >"$out/deb-build.log" 2>&1; then
            cp "$root"/root/belongo/build/release/belongo_*.deb "$out/"
        fi
        tail -n 5 "$out/deb-build.log"
        deb=$(ls "$out"/belongo_*.deb 2>/dev/null | head -n 1 || true)
        if [ -z "$deb" ]; then
            record "FAIL building the .deb"
        else
            say "installing $(basename "$deb") into a second fresh root (log: $out/deb-run.log)"
            root2=$(new_root install)
            cp "$deb" "$root2/tmp/belongo.deb"
            # The package alone first, without recommended packages, so that its own dependencies
            # must bring in every library, plugin and font; the X tools come after the checks.
            script='set -e
apt-get update -qq
apt-get install -y -qq --no-install-recommends /tmp/belongo.deb
echo "-- libraries not found (none expected):"
if ldd /usr/bin/belongo /usr/lib/*/qt6/plugins/platforms/libqxcb.so | grep "not found"; then exit 1; fi
echo "-- fonts:"
fc-match Arial
fc-match "Times New Roman"
fc-match Arial | grep -q Liberation
apt-get install -y -qq --no-install-recommends xvfb x11-utils x11-apps xdotool >/dev/null
echo "alice:x:1000:1000::/home/alice:/bin/bash" >>/etc/passwd
echo "alice:x:1000:" >>/etc/group
mkdir -p /home/alice && chown 1000:1000 /home/alice
cd /home/alice
start="setpriv --reuid=1000 --regid=1000 --clear-groups env -i HOME=/home/alice USER=alice DISPLAY=:99 LANG=C.UTF-8 PATH=/usr/bin:/bin belongo & pid=\$!"
shot=/root/deb.xwd
( '"$(screenshot_script)"' )
echo "-- the user data folder:"
ls -la /home/alice/.local/share/Belongo /home/alice/.local/share/Belongo/lang
test -f /home/alice/.local/share/Belongo/lang.dat
test -f /home/alice/.local/share/Belongo/belongo.hlp
test -f /home/alice/.local/share/Belongo/items.dat
if ls -A /usr/bin | grep -E "\.(dat|idx|blb|TXT)$"; then exit 1; fi'
            if in_root "$root2" "$script" >"$out/deb-run.log" 2>&1 && [ -f "$root2/root/deb.xwd" ]; then
                xwd_to_png "$root2/root/deb.xwd" "$out/deb.png"
                record "PASS the .deb installed in a fresh root and started: screenshot $out/deb.png"
            else
                record "FAIL the .deb installed in a fresh root"
            fi
            tail -n 25 "$out/deb-run.log"
            rm -rf --one-file-system "$root2"
        fi
    fi
    rm -rf --one-file-system "$root"
fi

say "summary"
printf '%s\n' "${results[@]}"
for r in "${results[@]}"; do
    case "$r" in FAIL*) exit 1 ;; esac
done
