#!/usr/bin/env bash
# Builds the Debian package: a Release build in ./build-release with the prefix /usr, then
# `cpack -G DEB`, which leaves build-release/quillmoor_<version>_<arch>.deb. Runs as root, or
# through sudo for the packages the build needs. Install the result with
#   apt-get install ./build-release/quillmoor_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --packages-only

# Only the installed programs are built: the tests stay out and the install step does not
# build the benchmarks first.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build-release --target quillmoor quillmoor-cli quillmoor-worker
rm -f build-release/quillmoor_*.deb
(cd build-release && cpack -G DEB)
ls -l build-release/quillmoor_*.deb
