#!/usr/bin/env bash
# Two games, one budget: two ptl-host runs at the same time on one store, both playing Ann, who has 2
# minutes a day. Each flush writes what its host counted and reads the account back, so together they
# stop her near 2 minutes; a host that kept to its own count would give her 2 minutes in each, about
# 240 s. The real-time console at x20 plays the 10 s flush interval in half a second.
#
#   SharedBudget.sh PTL_HOST sqlite|postgres      (postgres: run through Scripts/with-postgres)
set -euo pipefail

Host=$1
Kind=$2
# shellcheck source-path=SCRIPTDIR source=LedgerStore.sh
source "$(dirname "${BASH_SOURCE[0]}")/LedgerStore.sh"
ledger_store_check "$Kind"

ledger_work_folder ptl-shared-budget

Runs=(First Second)
for Run in "${Runs[@]}"; do
    ledger_host_ini "$Kind" "$Run" 2 bLogoutOnZeroRate=True
done

# 160 game seconds (8 s on the wall clock) leave room for the 120 s a host would give on its own count.
for Run in "${Runs[@]}"; do
    timeout -k 5 40 "$Host" --ini "$Work/$Run.ini" --interactive --exec "login 0 Ann" --time-scale 20 --fps 60 \
        --duration 160 --start-time 2026-12-31T18:00:00Z </dev/null >"$Work/$Run.out" 2>&1 &
    Pids+=("$!")
done

Failed=0
for Index in "${!Runs[@]}"; do
    Status=0
    wait "${Pids[$Index]}" || Status=$?
    if [ "$Status" != 0 ]; then
        echo "${Runs[$Index]} run: exit status $Status"
        Failed=1
    fi
done
Pids=()

for Run in "${Runs[@]}"; do
    for Line in "Today's play time is used up." "Ann earns no rewards any more: logging out"; do
        if ! grep -qF -- "$Line" "$Work/$Run.out"; then
            echo "$Run run: no line with: $Line"
            Failed=1
        fi
    done
done

# Each host stops Ann once its view of the day reaches 120 s: the store's total at its last flush plus
# what it counted since. That view never exceeds what both played, so the total is at least 120 s. It
# misses the other host's play since the other's last flush before this host's last read: less than two
# flush intervals, one before the read and one since. The host that stops last adds nothing after its
# view reached 120 s and the first adds nothing after it stopped, so the total is at most 120 s plus
# that miss, 120 s + 2 x 10 s. On top, each host counts the frame that crosses the budget and may count
# one more while its flush's answer is on the way: 1/3 s a frame at x20 and 60 frames per second, so
# 4 frames, rounded up to 2 s.
Total=$(ledger_stored_seconds "$Kind" "$Work" Local:Ann 2026-12-31) || Total=""
if ! awk -v Total="$Total" 'BEGIN { exit !(Total != "" && Total + 0 >= 120 && Total + 0 <= 142) }'; then
    echo "stored total for Local:Ann on 2026-12-31: '${Total}' s, expected 120 to 142 s"
    Failed=1
fi

if [ "$Failed" != 0 ]; then
    for Run in "${Runs[@]}"; do
        echo "--- $Run run ---"
        cat "$Work/$Run.out"
    done
    exit 1
fi
echo "two hosts at once on one $Kind store: $Total s played in all, each stopped Ann at her 2 minutes"
