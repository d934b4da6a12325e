#!/usr/bin/env bash
# Installs a build into a temporary prefix and runs the installed programs there, with the
# build tree out of sight, so a file the install leaves out fails:
#   check-installed-run.sh BUILD_DIR TITLE
# TITLE is what `--version` prints ("Quillmoor 1.0"). The build tree is hidden by an empty
# tmpfs in a mount namespace of the test's own (unshare); where the machine allows no mount
# namespace the programs still run from the prefix, and the script says the tree stayed
# visible. Exit 0 when the programs start, list the bundled Scenarios and convert a clip of one
# second made with the ffmpeg tool; 77 (skip) without ffmpeg and ffprobe.
set -u
build=$(cd "${1:?usage: check-installed-run.sh BUILD_DIR TITLE}" && pwd)
title=${2:?usage: check-installed-run.sh BUILD_DIR TITLE}

for tool in ffmpeg ffprobe; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (package ffmpeg), so no test clip can be made"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install failed"
  exit 1
fi

if ! ffmpeg -v error -nostdin -f lavfi -i testsrc=size=64x48:rate=10:duration=1 \
  -f lavfi -i sine=frequency=440:duration=1 -c:v mpeg4 -c:a aac -shortest \
  "$work/clip.mp4"; then
  echo "FAIL: the ffmpeg tool could not make the test clip"
  exit 1
fi
mkdir -p "$work/home" "$work/out" "$work/runtime"
chmod 700 "$work/runtime"

# Everything below runs with a home of its own and without the variables that point the
# programs at a worker or a program folder.
cat >"$work/run.sh" <<'INNER'
set -u
prefix=$1 title=$2 work=$3
cd "$work" || exit 1
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen
export QUILLMOOR_AUDIO=none
unset QUILLMOOR_WORKER QUILLMOOR_APPDIR
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

for program in quillmoor-cli quillmoor; do
  out=$("$prefix/bin/$program" --version 2>"$work/err.txt")
  rc=$?
  [ $rc -eq 0 ] && [ "$out" = "$title" ] ||
    fail "installed $program --version printed '$out' (exit $rc): $(cat "$work/err.txt")"
done

scenarios=$("$prefix/bin/quillmoor-cli" scenarios 2>"$work/err.txt")
[ $? -eq 0 ] && [ -n "$scenarios" ] ||
  fail "installed quillmoor-cli lists no Scenarios: $(cat "$work/err.txt")"

if ! "$prefix/bin/quillmoor-cli" convert --dest "$work/out" -y "$work/clip.mp4" \
  >"$work/convert.txt" 2>&1; then
  cat "$work/convert.txt"
  fail "the installed quillmoor-cli could not convert a clip"
fi
# Without a worker the programs convert inside themselves and say so: that is a broken install.
if grep -q 'quillmoor-worker was not found' "$work/convert.txt"; then
  fail "the installed quillmoor-cli did not find its worker: $(cat "$work/convert.txt")"
fi
outputs=("$work"/out/*)
if [ ${#outputs[@]} -ne 1 ] || [ ! -s "${outputs[0]}" ]; then
  cat "$work/convert.txt"
  fail "the conversion left no output file in the destination"
elif ! ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "${outputs[0]}" |
  grep -qx video; then
  fail "the output ${outputs[0]##*/} holds no video stream"
fi
exit $status
INNER

# The build tree disappears under an empty tmpfs; the private mount namespace keeps that
# from the rest of the machine.
hide='mount -t tmpfs -o size=1m qm-hidden "$0" || exit 99; shift; exec bash "$@"'
args=("$work/run.sh" "$prefix" "$title" "$work")
if unshare -m true 2>/dev/null; then
  unshare -m bash -c "$hide" "$build" -- "${args[@]}"
elif unshare -Urm true 2>/dev/null; then
  unshare -Urm bash -c "$hide" "$build" -- "${args[@]}"
else
  echo "NOTE: no mount namespace here; the installed programs ran with the build tree in view"
  bash "${args[@]}"
fi
status=$?
[ $status -eq 99 ] && echo "FAIL: the build tree could not be hidden"
[ $status -eq 0 ] && echo "the installed programs run and convert from $prefix"
exit $status
