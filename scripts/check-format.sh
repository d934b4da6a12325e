#!/usr/bin/env bash
# Fails, naming each file, when a C++ file under the given folders is not laid out as the
# project's .clang-format asks. Usage: check-format.sh [--clang-format PROGRAM] FOLDER...
# Exits 77 (a skip for ctest) when no clang-format of the project's version is installed.
set -uo pipefail

wanted_major=14
program=""
if [[ "${1:-}" == "--clang-format" ]]; then
    program="$2"
    shift 2
fi
if [[ $# -eq 0 ]]; then
    echo "usage: check-format.sh [--clang-format PROGRAM] FOLDER..." >&2
    exit 2
fi

if [[ -z "$program" ]]; then
    for candidate in "clang-format-$wanted_major" clang-format; do
        if command -v "$candidate" >/dev/null 2>&1; then
            program="$candidate"
            break
        fi
    done
fi
if [[ -z "$program" ]]; then
    echo "check-format: skipped: clang-format is not installed (scripts/packages.txt lists it)"
    exit 77
fi
version="$("$program" --version 2>/dev/null)"
major="$(sed -n 's/.*version \([0-9]\+\)\..*/\1/p' <<<"$version" | head -n 1)"
if [[ "$major" != "$wanted_major" ]]; then
    echo "check-format: skipped: the layout is that of clang-format $wanted_major," \
        "and $program is '$version'"
    exit 77
fi

bad=0
while IFS= read -r -d '' file; do
    if ! "$program" --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "not formatted: $file"
        bad=$((bad + 1))
    fi
done < <(find "$@" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [[ $bad -gt 0 ]]; then
    echo "check-format: $bad file(s) differ from clang-format's layout;" \
        "run: clang-format -i FILE..."
    exit 1
fi
echo "check-format: every C++ file is formatted"
