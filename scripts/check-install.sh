#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks the desktop files it lays out:
#   check-install.sh BUILD_DIR
# Exit 0 when both programs, the worker they start, the launcher entry, the icons and the
# metainfo file are in their places and desktop-file-validate and appstreamcli accept them;
# 77 (skip) without those tools.
set -u
build=${1:?usage: check-install.sh BUILD_DIR}
id=com.brenwick.Quillmoor

for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (packages desktop-file-utils and appstream)"
    exit 77
  fi
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
if ! cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
  cat "$prefix.log"; rm -f "$prefix.log"
  echo "FAIL: cmake --install failed"
  exit 1
fi
rm -f "$prefix.log"

status=0
expect() {
  if [ ! -e "$prefix/$1" ]; then
    echo "FAIL: $1 was not installed"
    status=1
  fi
}
expect bin/quillmoor
expect bin/quillmoor-cli
expect libexec/quillmoor/quillmoor-worker
expect share/applications/$id.desktop
expect share/metainfo/$id.metainfo.xml
for size in 16 22 24 32 48 64 128; do
  expect share/icons/hicolor/${size}x${size}/apps/$id.png
done
[ $status -eq 0 ] || exit 1

for program in bin/quillmoor bin/quillmoor-cli libexec/quillmoor/quillmoor-worker; do
  if [ ! -x "$prefix/$program" ]; then
    echo "FAIL: $program is not executable"
    status=1
  fi
done
desktop-file-validate "$prefix/share/applications/$id.desktop" || status=1
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || status=1
# The entry starts the installed program with the files it is given.
grep -qx 'Exec=quillmoor %F' "$prefix/share/applications/$id.desktop" || {
  echo "FAIL: the entry does not start 'quillmoor %F'"
  status=1
}
[ $status -eq 0 ] && echo "install layout and desktop files are valid"
exit $status
