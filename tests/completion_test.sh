#!/usr/bin/env bash
# The bash completion script as bash runs it on a command line: it offers
# every option that --help names, the values of an option, and the rules
# of a list. Arguments: the script and the filter.
set -uo pipefail
script=$1 filter=$2
# shellcheck source=/dev/null
source "$script"
failed=0

# What the script offers for a command line typed up to its end.
offers() {
    COMP_LINE=$1
    COMP_POINT=${#1}
    read -ra COMP_WORDS <<<"$1"
    [[ $1 == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _quorvel_convert
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
    local got
    got=$(offers "$1")
    if [[ $got != "$2" ]]; then
        printf 'FAIL: %s\n  offered: %s\n  expected: %s\n' "$1" "${got//$'\n'/ }" "${2//$'\n'/ }"
        failed=1
    fi
}

# Every long option in the list of --help (its entries begin within six
# columns; their texts at the thirty-fourth), no more and no fewer.
helped=$("$filter" --help | grep -oE '^ {2,6}(-[a-zA-Z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+' | sort -u)
offered=$(offers 'quorvel-convert --' | sed 's/=$//' | sort)
if [[ $helped != "$offered" ]]; then
    echo "FAIL: options offered and options in --help differ:"
    diff <(echo "$helped") <(echo "$offered")
    failed=1
fi
[[ -n $helped ]] || { echo "FAIL: no option in --help"; failed=1; }

# With '=' a word break, as bash has it by default, only the value is replaced.
expect 'quorvel-convert --from=' $'csv\nhtml\ntext'
expect 'quorvel-convert --escape=m' 'markup'
expect 'quorvel-convert --rules=left,t' 'left,top'
expect 'quorvel-convert --caption-' $'--caption-above\n--caption-from-html'
COMP_WORDBREAKS=${COMP_WORDBREAKS//=/}
expect 'quorvel-convert --from=h' '--from=html'

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
touch "$dir/cells.csv"
expect "quorvel-convert -o $dir/ce" "$dir/cells.csv"
expect "quorvel-convert $dir/c" "$dir/cells.csv"

if ((failed)); then
    echo "0 passed, 1 failed"
    exit 1
fi
echo "1 passed, 0 failed"
