#!/usr/bin/env bash
# completion_test.sh SOURCE_DIR BUILD_DIR
# The bash completion of brevolin-cli, as a shell runs it: commands, a command's options, option
# values, and .bvl files for the mailing.
set -uo pipefail
source_dir=$1
build=$2
[ -r /usr/share/bash-completion/bash_completion ] || { echo "bash-completion is missing"; exit 77; }
source /usr/share/bash-completion/bash_completion
source "$source_dir/cli/brevolin-cli.bash-completion"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch a.bvl B.BVL people.csv
mkdir out
program=$build/brevolin-cli
failed=0

# complete WORD... EXPECTED: the words after the program, the last one being completed.
complete_words() {
    local expected=${*: -1}
    COMP_WORDS=("$program" "${@:1:$#-1}")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _brevolin_cli
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    if [ "${got% }" != "$expected" ]; then
        echo "FAILED: brevolin-cli ${*:1:$#-1} gives '${got% }', not '$expected'" >&2
        failed=1
    fi
}

complete_words im "import-csv import-message import-records"
complete_words help de "deactivate deduplicate"
complete_words send --se "--security --sender --server"
complete_words sort a.bvl Name --d "--descending"
complete_words send --security "" "none starttls tls"
complete_words send --on-failure "" "continue stop"
complete_words send "" "B.BVL a.bvl out"
complete_words send --log x.log "" "B.BVL a.bvl out"
complete_words import-csv a.bvl "" "B.BVL a.bvl out people.csv"
complete_words --v "--version"
exit $failed
