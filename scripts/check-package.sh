#!/usr/bin/env bash
# Installs the Debian package on a fresh Debian 12 in a chroot and runs it there: by hand,
# as root, after scripts/package.sh.
#   check-package.sh [--dir DIR] [--keep] [DEB]
# DEB defaults to the newest build-release/quillmoor_*.deb. DIR (default
# /var/tmp/quillmoor-package-check) keeps a pristine minbase bookworm made once with
# debootstrap in DIR/base; each check copies it to DIR/run, installs DEB there with apt-get
# (its dependencies from the archive, no recommended packages), then runs
# `quillmoor --version` and `quillmoor-cli --version`, starts the GUI offscreen for a few
# seconds and converts a one-second clip made with the host's ffmpeg tool. /proc is mounted
# in the chroot for the run and unmounted after; DIR/run is removed unless --keep.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=/var/tmp/quillmoor-package-check
keep=0
deb=""
while [ $# -gt 0 ]; do
  case $1 in
  --dir) dir=$2; shift 2 ;;
  --keep) keep=1; shift ;;
  -h | --help) sed -n '2,11p' "$0"; exit 0 ;;
  *) deb=$1; shift ;;
  esac
done
[ -n "$deb" ] || deb=$(ls -t build-release/quillmoor_*.deb 2>/dev/null | head -1 || true)
[ -f "$deb" ] || { echo "no package: run scripts/package.sh first, or name the .deb"; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "run as root (debootstrap and chroot need it)"; exit 2; }
for tool in debootstrap ffmpeg ffprobe; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install debootstrap ffmpeg)"; exit 2; }
done

# The mirror the machine itself uses, else Debian's.
mirror=$(sed -n 's/^URIs: *\(http[^ ]*debian\/\?\)$/\1/p' /etc/apt/sources.list.d/debian.sources \
  2>/dev/null | head -1)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

base=$dir/base
run=$dir/run
mkdir -p "$dir"
if [ ! -x "$base/usr/bin/apt-get" ]; then
  echo "== debootstrap bookworm from $mirror into $base"
  rm -rf "$base"
  debootstrap --variant=minbase bookworm "$base" "$mirror"
fi

cleanup() {
  mountpoint -q "$run/proc" && umount "$run/proc"
  [ $keep -eq 1 ] || rm -rf "$run"
}
trap cleanup EXIT
rm -rf "$run"
cp -a "$base" "$run"
mount -t proc proc "$run/proc"
cp /etc/resolv.conf "$run/etc/resolv.conf"
cp "$deb" "$run/tmp/"
ffmpeg -v error -nostdin -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
  -f lavfi -i sine=frequency=440:duration=1 -c:v mpeg4 -c:a aac -shortest "$run/tmp/clip.mp4"

# A clean environment in the chroot: its own root home, no variables from this shell.
in_root() {
  chroot "$run" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME=/root \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive QT_QPA_PLATFORM=offscreen QUILLMOOR_AUDIO=none \
    XDG_RUNTIME_DIR=/tmp/runtime "$@"
}

echo "== apt-get install ./$(basename "$deb") on $(cat "$run/etc/debian_version")"
in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >"$dir/apt.log" 2>&1 ||
  { cat "$dir/apt.log"; exit 1; }
grep -E '^(Setting up quillmoor|Unpacking quillmoor)' "$dir/apt.log" || true
echo "packages installed with it: $(grep -c '^Setting up' "$dir/apt.log")"
in_root dpkg-query -W -f='${Package} ${Version}\nDepends: ${Depends}\n' quillmoor

mkdir -p "$run/tmp/runtime" && chmod 700 "$run/tmp/runtime"
echo "== quillmoor --version"
in_root quillmoor --version
echo "== quillmoor-cli --version"
in_root quillmoor-cli --version
echo "== quillmoor (the window, offscreen) for 5 seconds"
set +e
in_root timeout 5 quillmoor
rc=$?
set -e
if [ $rc -eq 124 ]; then
  echo "the GUI started and was still running after 5 s"
else
  echo "FAIL: the GUI ended with exit status $rc within 5 s"
  exit 1
fi
echo "== what the first start laid into the program's folder (help pages, Scenarios)"
ls "$run/root/.local/share/Quillmoor"
[ -f "$run/root/.local/share/Quillmoor/help/index.html" ] ||
  { echo "FAIL: the help pages were not laid out"; exit 1; }
echo "== quillmoor-cli convert --dest /tmp/out -y /tmp/clip.mp4"
in_root quillmoor-cli convert --dest /tmp/out -y /tmp/clip.mp4 2>&1 | tee "$dir/convert.log"
# Without its worker the program converts inside itself and says so: a broken install.
! grep -q 'quillmoor-worker was not found' "$dir/convert.log" ||
  { echo "FAIL: the installed worker was not found"; exit 1; }
ls -l "$run/tmp/out"
for f in "$run"/tmp/out/*; do
  ffprobe -v error -show_entries format=format_name,duration:stream=codec_name,codec_type \
    -of compact=p=0 "$f"
done
echo "== the package installs and runs on a fresh Debian $(cat "$run/etc/debian_version")"
