#!/usr/bin/env bash
# A player who moves from one machine to another: two ptl-host runs in turn on one PostgreSQL server
# (Store=postgres). The second run sees the first's minutes, bonus and the user's own budget (not the
# INI's 60), and its own minutes add to them. A record counts from its first frame, hence the one
# second more in each wait. Runs beside the server that Scripts/with-postgres starts.
#
#   TwoHostsInTurn.sh PTL_HOST
set -euo pipefail

Host=$1
if [ -z "${PTL_POSTGRES_CONNECTION:-}" ]; then
    echo "no PostgreSQL server: run through Scripts/with-postgres" >&2
    exit 1
fi
Work=$(mktemp -d "${TMPDIR:-/tmp}/ptl-two-hosts.XXXXXX")
trap 'rm -rf "$Work"' EXIT

cat >"$Work/Engine.ini" <<EOF
[PlayTimeLimit]
bEnabled=True

[DemoGame]
Records=Ledger

[PlayTimeLedger]
bEnabled=True
Store=postgres
ConnectionString=$PTL_POSTGRES_CONNECTION
OutboxPath=$Work/outbox.db
DailyMinutes=60
UtcOffsetMinutes=0
EOF
printf '%s\n' "login 0 Ann" "wait 1801" "PlayTimeLedger GRANT 0 15" "PlayTimeLedger BUDGET 0 50" \
    "PlayTimeLedger STATUS" >"$Work/First.script"
printf '%s\n' "login 0 Ann" "PlayTimeLedger STATUS" "wait 601" "PlayTimeLedger STATUS" >"$Work/Second.script"

Failed=0
expect_line()
{
    if ! grep -qF -- "$2" "$Work/$1.out"; then
        echo "$1 run: no line with: $2"
        Failed=1
    fi
}

for Run in First Second; do
    if ! "$Host" --ini "$Work/Engine.ini" --script "$Work/$Run.script" >"$Work/$Run.out" 2>&1 </dev/null; then
        echo "$Run run failed:"
        Failed=1
    fi
done
expect_line First "User [Local:Ann] day 2026-12-31 played 30 min budget 50 bonus 15 left 35 (today) limited true active window any rule default"
expect_line Second "User [Local:Ann] day 2026-12-31 played 30 min budget 50 bonus 15 left 35 (today) limited true active window any rule default"
expect_line Second "User [Local:Ann] day 2026-12-31 played 40 min budget 50 bonus 15 left 25 (today) limited true active window any rule default"
if grep -q "Warning" "$Work/First.out" "$Work/Second.out"; then
    echo "a run warned:"
    grep "Warning" "$Work/First.out" "$Work/Second.out"
    Failed=1
fi
if [ "$Failed" != 0 ]; then
    for Run in First Second; do
        echo "--- $Run run ---"
        cat "$Work/$Run.out"
    done
    exit 1
fi
echo "two hosts in turn: the second saw the first's 30 minutes, bonus and budget"
