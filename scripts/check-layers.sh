#!/usr/bin/env bash
# Checks every #include under src/ against the layer and folder rules of the README and prints
# each one that breaks them as "file:line: #include ...  (why)". Exits 1 when any does, 2 on
# bad use. ctest runs it (tests/CMakeLists.txt).
#
#   bash scripts/check-layers.sh [--widgets-headers DIR] [SRC]
#
# SRC defaults to the src/ folder next to this script. DIR is Qt's QtWidgets include folder; its
# file names are the headers core and the engine may not include (found by itself when left out).
set -uo pipefail

# What each folder may include: folders (with everything in them) or single headers, as written
# in an #include line. A file's folder is src/<layer> or, in core and gui, src/<layer>/<feature>.
# Files in the same folder may always include each other.
readonly RULES='
engine            engine
core/common       engine core/common
core/settings     engine core/common core/settings
core/items        engine core/common core/settings core/items
core/scenarios    engine core/common core/settings core/scenarios
core/conversion   engine core/common core/settings core/items core/scenarios core/conversion
core/effects      engine core/common core/settings core/items core/effects
core/tools        engine core/common core/settings core/items core/scenarios core/conversion core/tools
core/app          engine core
platform          engine core platform
gui/common        engine core/common core/settings platform gui/common
gui/settings      engine core/common core/settings core/conversion/EndOfRunServices.h platform gui/common gui/settings gui/app/MainWindow.h
gui/items         engine core/common core/settings core/items platform gui/common gui/items gui/app/MainWindow.h
gui/scenarios     engine core/common core/settings core/scenarios platform gui/common gui/scenarios gui/app/MainWindow.h
gui/conversion    engine core/common core/settings core/items core/scenarios core/conversion platform gui/common gui/items gui/scenarios gui/conversion gui/app/MainWindow.h
gui/effects       engine core/common core/settings core/items core/effects core/app/HelpTopics.h platform gui/common gui/items gui/effects
gui/tools         engine core/common core/settings core/items core/scenarios core/conversion core/tools core/app/HelpTopics.h platform gui/common gui/items gui/scenarios gui/conversion gui/tools gui/app/MainWindow.h
gui/app           engine core platform gui
app               engine core platform gui app
cli               engine core platform cli
worker            engine worker
'
# Folders that may include no Qt header at all, and folders that may include no Qt Widgets one.
readonly NO_QT='engine worker'
readonly NO_WIDGETS='engine core'

# Single includes that break the rules today, each with the reason it is still here.
readonly EXCEPTIONS='
'

readonly LAYERS=' engine core platform gui app cli worker '

usage() {
    echo "usage: bash scripts/check-layers.sh [--widgets-headers DIR] [SRC]" >&2
    exit 2
}

src=''
widgetsDir=''
while (($#)); do
    case $1 in
    --widgets-headers)
        (($# >= 2)) || usage
        widgetsDir=$2
        shift 2
        ;;
    -h | --help) usage ;;
    -*) usage ;;
    *)
        [[ -z $src ]] || usage
        src=$1
        shift
        ;;
    esac
done
[[ -n $src ]] || src="$(cd "$(dirname "$0")/.." && pwd)/src"
[[ -d $src ]] || {
    echo "check-layers: no source folder $src" >&2
    exit 2
}
src=${src%/}

if [[ -z $widgetsDir ]]; then
    for d in /usr/include/*/qt6/QtWidgets /usr/include/qt6/QtWidgets /usr/lib/qt6/include/QtWidgets; do
        [[ -d $d ]] && widgetsDir=$d && break
    done
fi
declare -A widgetsHeader=()
if [[ -n $widgetsDir && -d $widgetsDir ]]; then
    for f in "$widgetsDir"/*; do
        [[ -f $f ]] && widgetsHeader[${f##*/}]=1
    done
else
    echo "check-layers: Qt Widgets headers not found; only <QtWidgets/...> counts as Widgets" >&2
fi

declare -A allowed=() exception=() exceptionUsed=()
while read -r folder rest; do
    [[ -n $folder ]] && allowed[$folder]=" $rest "
done <<<"$RULES"
while read -r file include _; do
    [[ -n $file ]] && exception["$file $include"]=1
done <<<"$EXCEPTIONS"

# The rule folder of a path below src: core/items/X.h -> core/items, engine/X.h -> engine.
folderOf() {
    local path=$1 first=${1%%/*}
    if [[ ($first == core || $first == gui) && $path == */*/* ]]; then
        local rest=${path#*/}
        echo "$first/${rest%%/*}"
    else
        echo "$first"
    fi
}

# Collapses "." and ".." in a relative path; prints nothing when it climbs above the root.
normalise() {
    local -a parts=() out=()
    local part
    IFS=/ read -ra parts <<<"$1"
    for part in "${parts[@]}"; do
        case $part in
        '' | .) ;;
        ..)
            ((${#out[@]})) || return
            unset 'out[-1]'
            ;;
        *) out+=("$part") ;;
        esac
    done
    local IFS=/
    echo "${out[*]}"
}

# True when the target (a path below src) is covered by an entry of the allowed list.
covered() {
    local target=$1 entry
    for entry in $2; do
        [[ $target == "$entry" || $target == "$entry"/* ]] && return 0
    done
    return 1
}

inList() { [[ " $2 " == *" $1 "* ]]; }

offences=0
report() {
    echo "$src/$1:$2: $3  ($4)"
    offences=$((offences + 1))
}

includeLine='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^">]+)[">]'
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    [[ $text =~ $includeLine ]] || continue
    quote=${BASH_REMATCH[1]}
    name=${BASH_REMATCH[2]}
    file=${file#"$src"/}
    folder=$(folderOf "$file")
    layer=${file%%/*}
    shown=${BASH_REMATCH[0]#"${BASH_REMATCH[0]%%#*}"}

    first=${name%%/*}
    target=''
    if [[ $LAYERS == *" $first "* && $name == */* ]]; then
        target=$(normalise "$name")
    elif [[ $quote == '"' ]]; then
        dir=$(dirname "$file")
        if [[ -e "$src/$dir/$name" ]]; then
            target=$(normalise "$dir/$name")
        fi
    fi

    if [[ -z $target ]]; then
        # Not one of the program's files: only the Qt rules apply.
        if inList "$layer" "$NO_QT" && [[ $first =~ ^Qt?[A-Z] || $name =~ ^q[a-z0-9_]*\.h$ ]]; then
            report "$file" "$line" "$shown" "$layer has no Qt"
        elif inList "$layer" "$NO_WIDGETS" &&
            [[ $first == QtWidgets || (-n ${widgetsHeader[$name]+x} && $name != */*) ]]; then
            report "$file" "$line" "$shown" "$layer has no Qt Widgets"
        fi
        continue
    fi

    if [[ -n ${exception["$file $target"]+x} ]]; then
        exceptionUsed["$file $target"]=1
        continue
    fi
    targetFolder=$(folderOf "$target")
    [[ $targetFolder == "$folder" ]] && continue
    if [[ -z ${allowed[$folder]+x} ]]; then
        report "$file" "$line" "$shown" "no rule for folder $folder: add one to scripts/check-layers.sh"
    elif ! covered "$target" "${allowed[$folder]}"; then
        report "$file" "$line" "$shown" "$folder may not include $targetFolder"
    fi
done < <(grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' \
    '^[[:space:]]*#[[:space:]]*include' "$src" | LC_ALL=C sort -t: -k1,1 -k2,2n)

for key in "${!exception[@]}"; do
    [[ -n ${exceptionUsed[$key]+x} ]] || echo "check-layers: note: exception no longer needed: $key"
done

if ((offences)); then
    echo "check-layers: $offences include(s) break the layer and folder rules (README, Layout)"
    exit 1
fi
echo "check-layers: every include under $src keeps the layer and folder rules"
