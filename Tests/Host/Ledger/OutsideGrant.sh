#!/usr/bin/env bash
# A grant from outside reaches a running game: host A plays Ann (1 minute a day) in real time until her
# time is used up; then a second ptl-host on the same store grants her 15 minutes and quits. A, which
# never registers her again, reads the account back at a flush: the demo game shows minutes left
# again, and A's later STATUS shows the bonus. The real-time console at x20 plays A's 10 s flush
# interval in half a second.
#
#   OutsideGrant.sh PTL_HOST sqlite|postgres      (postgres: run through Scripts/with-postgres)
set -euo pipefail

Host=$1
Kind=$2
# shellcheck source-path=SCRIPTDIR source=LedgerStore.sh
source "$(dirname "${BASH_SOURCE[0]}")/LedgerStore.sh"
ledger_store_check "$Kind"

ledger_work_folder ptl-outside-grant

for Run in Player Granter; do
    ledger_host_ini "$Kind" "$Run" 1
done

# The player's lines at its real-time console, each `wait` in game time: a STATUS before the grant,
# and the last one 15 s on the wall clock after the start, far past the grant (about 4 s) and the
# granter's 8 s at most.
printf '%s\n' "wait 40" "PlayTimeLedger STATUS" "wait 260" "echo last status:" "PlayTimeLedger STATUS" \
    >"$Work/Player.typed"
timeout -k 5 40 "$Host" --ini "$Work/Player.ini" --interactive --exec "login 0 Ann" --time-scale 20 --fps 60 \
    --duration 320 --start-time 2026-12-31T18:00:00Z <"$Work/Player.typed" >"$Work/Player.out" 2>&1 &
Pids+=("$!")

Failed=0
fail()
{
    echo "$1"
    Failed=1
}

# The grant comes once Ann's minute is used up (at about 3 s), so it is seen to bring her time back.
UsedUp=0
for _ in $(seq 1 200); do
    if grep -qF "Today's play time is used up." "$Work/Player.out"; then
        UsedUp=1
        break
    fi
    sleep 0.05
done
if [ "$UsedUp" = 1 ]; then
    UsedUpSeenAt=$(date +%s.%N)
    if ! timeout -k 2 8 "$Host" --ini "$Work/Granter.ini" --exec "login 0 Ann" --exec "PlayTimeLedger GRANT 0 15" \
        --exec quit --start-time 2026-12-31T18:00:00Z </dev/null >"$Work/Granter.out" 2>&1; then
        fail "granter run failed"
    fi
    GrantedAt=$(date +%s.%N)
    if grep -qF "last status:" "$Work/Player.out"; then
        fail "the player's last STATUS ran before the grant was stored: the check would mean nothing"
    fi
else
    fail "the player's minute was not used up within 10 s"
fi

Status=0
wait "${Pids[0]}" || Status=$?
Pids=()
if [ "$Status" != 0 ]; then
    fail "player run: exit status $Status"
fi

# The player's STATUS lines, before the grant and the last.
Before='User [Local:Ann] day 2026-12-31 played 0 min budget 1 bonus 0 left 1 (today)'
After='^LogPlayTimeLedger: User \[Local:Ann\] day 2026-12-31 played [0-9]+ min budget 1 bonus 15 left [0-9]+ \(today\)'
grep -qF -- "$Before" "$Work/Player.out" || fail "player run: no line with: $Before"
if ! sed -n '/^last status:$/,$p' "$Work/Player.out" | grep -qE -- "$After"; then
    fail "player run: the last STATUS does not show the bonus of 15"
fi
# The demo game's panels: the game seconds of the first saying the time is used up, then of the first
# after it with minutes left.
PanelTimes=$(awk '/game time [0-9]+:[0-9]+:[0-9]+/ { split($(NF - 1), T, ":"); At = T[1] * 3600 + T[2] * 60 + T[3] }
    !bUsedUp && /Today.s play time is used up\./ { bUsedUp = 1; printf "%d ", At }
    bUsedUp && / minutes? left today\./ { print At; exit }' "$Work/Player.out")
read -r UsedUpGame BackGame <<<"$PanelTimes" || true
if [ -z "${BackGame:-}" ]; then
    fail "player run: no panel with minutes left after the one saying the time is used up"
elif [ -n "${GrantedAt:-}" ]; then
    # Within one flush interval of the granter's end. The player's game time then is at most that of
    # its used-up panel plus the wall-clock seconds since that panel showed, the 0.05 s poll included,
    # at x20. The 40 s of slack (2 s on the wall clock) is for a busy machine.
    Latest=$(awk -v Used="$UsedUpGame" -v Seen="$UsedUpSeenAt" -v Granted="$GrantedAt" \
        'BEGIN { printf "%d", Used + (Granted - Seen + 0.05) * 20 + 10 + 40 }')
    if [ "$BackGame" -gt "$Latest" ]; then
        fail "player run: the grant showed at game second $BackGame, expected by $Latest"
    fi
fi
Registrations=$(grep -cF "Ann registered with the play-time service" "$Work/Player.out" || true)
[ "$Registrations" = 1 ] || fail "player run: Ann registered $Registrations times, expected once"

if [ "$Failed" != 0 ]; then
    for Run in Player Granter; do
        echo "--- $Run run ---"
        cat "$Work/$Run.out" 2>/dev/null || true
    done
    exit 1
fi
echo "a grant from another host on the $Kind store reached the running game without a new registration"
