# shellcheck shell=bash
# Sourced by the ledger's two-host scenarios: the store both hosts share and a read of what it holds,
# for a SQLite file in the test's folder or the PostgreSQL server that Scripts/with-postgres started.
#
#   source LedgerStore.sh; ledger_store_check KIND; ledger_work_folder NAME
#   ledger_host_ini KIND RUN DAILY_MINUTES [DEMOGAME_LINE...]; ledger_stored_seconds KIND DIR KEY DAY

# Fails unless KIND is a store this machine can run the scenario on.
ledger_store_check()
{
    case "$1" in
    sqlite) ;;
    postgres)
        if [ -z "${PTL_POSTGRES_CONNECTION:-}" ]; then
            echo "no PostgreSQL server: run through Scripts/with-postgres" >&2
            return 1
        fi
        ;;
    *)
        echo "store kind '$1': expected sqlite or postgres" >&2
        return 1
        ;;
    esac
}

# Sets Work to a new temporary folder and Pids to none: at exit, and on a signal, every host in Pids is
# stopped and waited for and the folder removed, so no host outlives the test.
ledger_work_folder()
{
    Work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    Pids=()
    trap ledger_clean_up EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
}

ledger_clean_up()
{
    for Pid in "${Pids[@]}"; do
        kill -TERM "$Pid" 2>/dev/null || true
        wait "$Pid" 2>/dev/null || true
    done
    rm -rf "$Work"
}

# Writes $Work/RUN.ini: a host whose demo game gives ledger records (and the DEMOGAME_LINEs), on the
# shared store with an outbox of its own, DAILY_MINUTES a day, flushing every 10 s, never idle.
ledger_host_ini()
{
    local Kind=$1 Run=$2 Minutes=$3
    shift 3
    {
        printf '[PlayTimeLimit]\nbEnabled=True\n\n[DemoGame]\nRecords=Ledger\n'
        printf '%s\n' "$@"
        printf '\n[PlayTimeLedger]\nbEnabled=True\n'
        ledger_store_ini "$Kind" "$Work"
        printf 'OutboxPath=%s\nDailyMinutes=%s\nFlushIntervalSeconds=10\nIdleTimeoutSeconds=0\nUtcOffsetMinutes=0\n' \
            "$Work/$Run.outbox.db" "$Minutes"
    } >"$Work/$Run.ini"
}

# The [PlayTimeLedger] lines that name the shared store.
ledger_store_ini()
{
    if [ "$1" = postgres ]; then
        printf 'Store=postgres\nConnectionString=%s\n' "$PTL_POSTGRES_CONNECTION"
    else
        printf 'Database=%s/Ledger.db\n' "$2"
    fi
}

# The played seconds stored for user KEY on DAY, or nothing when the store holds no such row. The key
# and day never become SQL text: Python binds them, psql quotes its variables itself.
ledger_stored_seconds()
{
    if [ "$1" = postgres ]; then
        printf '%s\n' "SELECT played_seconds FROM ledger_days WHERE user_key = :'UserKey' AND day = :'Day';" |
            psql "$PTL_POSTGRES_CONNECTION" --no-psqlrc --quiet --tuples-only --no-align -v ON_ERROR_STOP=1 \
                -v UserKey="$3" -v Day="$4"
    else
        /usr/bin/python3 - "$2/Ledger.db" "$3" "$4" <<'PYTHON'
import sqlite3
import sys

# Read-only, so a missing file is an error instead of a new empty database.
Connection = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
for (Seconds,) in Connection.execute(
    "SELECT played_seconds FROM ledger_days WHERE user_key = ? AND day = ?", (sys.argv[2], sys.argv[3])
):
    print(Seconds)
Connection.close()
PYTHON
    fi
}
