#!/usr/bin/env bash
# The real-time console, with standard output going to a file as it does to a pipe: each line shows
# as soon as it is written, even while a long `wait` keeps the host from reading input, and `wait`
# first says that it waits in real time. SIGTERM then ends the wait and the run cleanly (status 143).
#
#   RealTimeConsole.sh <ptl-host> <engine.ini>
set -u
Host=$1
Ini=$2
Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT
mkfifo "$Work/input"

"$Host" --ini "$Ini" < "$Work/input" > "$Work/output" 2>&1 &
Pid=$!
# Held open for writing, so the host sees no end of input.
exec 3> "$Work/input"
printf 'echo before the wait\nwait 3600\n' >&3

# Waits up to ten seconds for a line; buffered output would not show before the hour is up.
WaitForLine()
{
    for _ in $(seq 1 200); do
        grep -qF "$1" "$Work/output" && return 0
        sleep 0.05
    done
    return 1
}

Failed=0
for Line in "before the wait" "Waiting 1 h 0 min of game time in real time (1 h 0 min on the wall clock at x1)"; do
    if ! WaitForLine "$Line"; then
        echo "not shown during the wait: $Line"
        Failed=1
    fi
done

kill -TERM "$Pid"
wait "$Pid"
Status=$?
exec 3>&-
if [ "$Status" -ne 143 ]; then
    echo "exit status $Status, expected 143"
    Failed=1
fi
if [ "$Failed" -ne 0 ]; then
    echo "output:"
    cat "$Work/output"
fi
exit "$Failed"
