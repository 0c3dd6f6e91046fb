#!/usr/bin/env bash
# SIGINT during a real-time run shuts the host down cleanly: the modules' shut-down hooks run (the
# demo game reports its users unregistered), the shut-down line is printed and the exit status is 130.
#
#   SigintShutdown.sh <ptl-host> <engine.ini>
set -u
Host=$1
Ini=$2
Output=$(mktemp)
trap 'rm -f "$Output"' EXIT

# Input stays open but silent, and --duration keeps the run going long past the test.
"$Host" --ini "$Ini" --duration 3600 < /dev/null > "$Output" 2>&1 &
Pid=$!

# Waits for the banner, so the signal arrives in the frame loop rather than during start-up.
for _ in $(seq 1 200); do
    grep -q "Type help for the commands" "$Output" && break
    sleep 0.05
done
if ! grep -q "Type help for the commands" "$Output"; then
    echo "the host never reached its console; output so far:"
    cat "$Output"
    kill -KILL "$Pid" 2> /dev/null
    exit 1
fi

kill -INT "$Pid"
wait "$Pid"
Status=$?

Failed=0
if [ "$Status" -ne 130 ]; then
    echo "exit status $Status, expected 130"
    Failed=1
fi
if ! grep -q "^LogDemoGame: Shutting down: 2 users unregistered and logged out$" "$Output"; then
    echo "the demo game's shut-down hook did not run"
    Failed=1
fi
if [ "$(tail -n 1 "$Output")" != "ptl-host: shut down" ]; then
    echo "the last line is not the shut-down line"
    Failed=1
fi
if [ "$Failed" -ne 0 ]; then
    echo "output:"
    cat "$Output"
fi
exit "$Failed"
