#!/usr/bin/env bash
# Every text that the sources write as Tr("...") has its English in the
# catalogue, and the catalogue keeps no text that the sources dropped: a
# new caption must not show in German to English users unnoticed.
# Arguments: lupdate, the catalogue, lupdate's options, --, the sources.
set -euo pipefail
lupdate=$1 catalogue=$2
shift 2
options=()
while [[ $1 != -- ]]; do
    options+=("$1")
    shift
done
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$catalogue" "$work/check.ts"
"$lupdate" "${options[@]}" -no-obsolete -silent "$@" -ts "$work/check.ts" >"$work/log" 2>&1 ||
    { cat "$work/log" >&2; exit 1; }
if grep -B3 'type="unfinished"' "$work/check.ts" | grep -o 'id="[^"]*"'; then
    echo "texts without English in $catalogue; run the update_translations target and translate them" >&2
    exit 1
fi
# lupdate drops texts that no source holds any more (-no-obsolete).
if [[ $(grep -c '<message' "$work/check.ts") != $(grep -c '<message' "$catalogue") ]]; then
    echo "$catalogue keeps texts that no source uses any more" >&2
    exit 1
fi
echo "every text translated"
