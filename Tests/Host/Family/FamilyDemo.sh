#!/usr/bin/env bash
# The family demo (./Scripts/demo --family) with the built ptl-host and ptl-server: both devices pair,
# the parents' grant and their answer to a request reach the game, the console cannot change limits,
# and the tablet starts from what the PC counted against the one budget. Its minutes vary a little
# with real time, so only the lines that must be there are checked, and the budget's sums.
#
#   FamilyDemo.sh PTL-HOST PTL-SERVER REPOSITORY
set -euo pipefail
Work=$(mktemp -d "${TMPDIR:-/tmp}/ptl-family-test.XXXXXX")
trap 'rm -rf "$Work"' EXIT
PTL_HOST_BIN=$1 PTL_SERVER_BIN=$2 "$3/Scripts/with-server" --trusted-clock device \
    "$3/Scripts/family-demo" "$3/Config/Family.script" "$Work" >"$Work/output.txt" 2>&1 || {
    cat "$Work/output.txt"
    exit 1
}
cat "$Work/output.txt"

Failed=0
expect() # PATTERN (an extended regular expression)
{
    if ! grep -qE -- "$1" "$Work/output.txt"; then
        echo "FAILED: no line matches: $1"
        Failed=1
    fi
}
expect '^\[Living room PC\] .*this device is paired with the family "Family"'
expect '^\[Tablet\] .*this device is paired with the family "Family"'
expect '^\[parents\] grant 10 minutes for today \(chores done\)$'
expect '^\[Living room PC\] .*User \[Local:Ann\] day 2026-12-31 played [0-9]+ min budget 60 bonus 10 left'
expect '^\[Living room PC\] .*GRANT: limits are kept by the family server'
expect '^\[parents\] see a request: 30 more minutes: "one more match"$'
expect '^\[Tablet\] .*the parents granted \[Local:Ann\] 20 more minutes \(asked 30\): then bed$'
expect '^\[Tablet\] .*played [0-9]+ min budget 60 bonus 30 left [1-9][0-9]* '
expect '^\[parents\]   Living room PC: [1-9][0-9]* minutes$'
expect '^\[parents\]   Tablet: [1-9][0-9]* minutes$'

# One budget: the tablet's first figures hold what the PC played.
Pc=$(sed -n 's/^\[parents\]   Living room PC: \([0-9]*\) minutes$/\1/p' "$Work/output.txt")
TabletFirst=$(sed -n 's/^\[Tablet\] .* played \([0-9]*\) min budget.*/\1/p' "$Work/output.txt" | head -1)
if [ -z "$Pc" ] || [ -z "$TabletFirst" ] || [ "$TabletFirst" -lt "$Pc" ]; then
    echo "FAILED: the tablet's first status (${TabletFirst:-none} minutes) leaves out the PC's ${Pc:-none}"
    Failed=1
fi
exit $Failed
