#!/usr/bin/env bash
# Sets the machine up, builds, and starts Quillmoor. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec ./build/src/app/quillmoor "$@"
