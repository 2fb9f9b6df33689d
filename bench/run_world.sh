#!/usr/bin/env bash
# World benchmark: a server whose resource creates ELEMENTS elements spread over
# the map (vehicles, objects, pickups, blips) and spawns every joining player in
# one of GROUPS places far apart; CLIENTS headless clients each sync their player
# RATE times a second while walking a circle round their spawn point (so each
# player sees the players of its group), and send back the sync of the elements
# they are syncer of. Then the same sync traffic from the same clients through
# the bare ENet relay built from the same library, which forwards each group's
# sync within the group. For both: main-loop pulse time (p50, p99, max), CPU
# share (of one core) and resident memory of the process, bytes and player
# updates (sync records with new data) received per client per second; then the
# server's ratios to the relay. Loopback only.
#
#   bash bench/run_world.sh [CLIENTS] [RATE] [SECONDS] [ELEMENTS] [GROUPS]
#
# Defaults: 127 clients, 30 syncs per second, 20 seconds, 2000 elements, 8 groups
# (about 16 players in sight of each other; GROUPS 1 puts everybody in sight of
# everybody, 126 player records to every client every 30 ms). The figures mean
# something only on an otherwise idle machine: the transport slows its sends
# down when round trips grow. Builds the "bench" preset first unless
# VORTAN_BUILD_DIR names a build directory that already has the server, the bot
# and the bare relay.
set -euo pipefail

CLIENTS=${1:-127}
RATE=${2:-30}
SECONDS_OF_LOAD=${3:-20}
ELEMENTS=${4:-2000}
GROUP_COUNT=${5:-8}
# The resource spawns the groups this far apart, beyond the stream distances; a
# client walks a circle round where its player was spawned, so that the players
# of a group stay within the distance at which they stream in to each other.
SPACING=1000
RADIUS=40
source "$(dirname "$0")/lib.sh"
bench_build

bench_workspace

# CPU ticks (user + system) the process has used so far.
cpu_ticks() {
    awk '{sub(/^.*\) /, ""); print $12 + $13}' "/proc/$1/stat"
}

# Runs the load of the bot arguments against the process NAME (pid PID) and
# records, over the load's own window, the process's CPU ticks and the wall time,
# and its resident memory at the end; into $WORK/NAME-*.txt.
measure_load() {
    local name=$1 pid=$2
    shift 2
    "$BOT" --load "$CLIENTS" --sync --rate "$RATE" --duration "$SECONDS_OF_LOAD" \
        --radius "$RADIUS" "$@" >"$WORK/$name-load.txt" &
    local bot=$!
    wait_for_text "$WORK/$name-load.txt" "load started"
    local ticks_start wall_start
    ticks_start=$(cpu_ticks "$pid")
    wall_start=$(date +%s.%N)
    wait_for_text "$WORK/$name-load.txt" "load finished"
    {
        echo "cpu_ticks $(($(cpu_ticks "$pid") - ticks_start))"
        echo "wall_seconds $(echo "$(date +%s.%N) - $wall_start" | bc)"
        echo "ticks_per_second $(getconf CLK_TCK)"
        awk '/^VmRSS/ {print "rss_kb", $2}' "/proc/$pid/status"
    } >"$WORK/$name-process.txt"
    wait "$bot"
}

# --- the real server -------------------------------------------------------
mkdir -p "$WORK/server/resources"
cp -r "$BENCH_ROOT/bench/world/resources/world" "$WORK/server/resources/"
printf 'ELEMENT_COUNT = %d\nGROUPS = %d\nGROUP_SPACING = %d\n' "$ELEMENTS" "$GROUP_COUNT" "$SPACING" \
    >"$WORK/server/resources/world/settings.lua"
GAME_PORT=$(write_server_config "$WORK/server" '<resources><resource src="world"/></resources>')
(cd "$WORK/server" && exec "$SERVER" -allowadmin -noinput -pulsestats "$WORK/server-pulses.txt" \
    >"$WORK/server.out" 2>&1) &
SERVER_PID=$!
wait_for_text "$WORK/server.out" "Resources loaded"
grep -q "world: $ELEMENTS elements created" "$WORK/server.out" ||
    { echo "the world resource did not create its elements:" >&2; cat "$WORK/server.out" >&2; exit 1; }
measure_load server "$SERVER_PID" --port "$GAME_PORT"
kill -TERM "$SERVER_PID"
wait "$SERVER_PID" || true
SERVER_PID=""

# --- the bare relay, same sync traffic ----------------------------------------
RELAY_PORT=$(free_port)
"$RELAY" --sync --groups "$GROUP_COUNT" --port "$RELAY_PORT" --bind 127.0.0.1 --pulsestats "$WORK/relay-pulses.txt" \
    >"$WORK/relay.out" 2>&1 &
RELAY_PID=$!
wait_for_text "$WORK/relay.out" "relaying on"
measure_load relay "$RELAY_PID" --port "$RELAY_PORT" --raw
kill -INT "$RELAY_PID"
wait "$RELAY_PID" || true
RELAY_PID=""

# --- report ------------------------------------------------------------------
python3 - "$WORK" "$CLIENTS" "$RATE" "$SECONDS_OF_LOAD" "$ELEMENTS" "$GROUP_COUNT" <<'PYTHON'
import sys
work, clients, rate, seconds, elements, groups = sys.argv[1:7]

def values(path):
    found = {}
    for line in open(path):
        key, _, value = line.rpartition(":") if ":" in line else line.rpartition(" ")
        if key:
            found[key.strip()] = value.split()[0]
    return found

rows = {}
for name in ("server", "relay"):
    load = values(f"{work}/{name}-load.txt")
    pulses = values(f"{work}/{name}-pulses.txt")
    process = values(f"{work}/{name}-process.txt")
    ready = int(load["clients ready"].split()[0])
    per_client_second = float(load["seconds"]) * ready
    rows[name] = {
        "ready": ready,
        "updates": int(load["sync updates received"]) / per_client_second,
        "records": int(load["sync records received"]) / per_client_second,
        "bytes": int(load["bytes received"]) / per_client_second,
        "p50_us": int(pulses["p50_us"]),
        "p99_us": int(pulses["p99_us"]),
        "max_us": int(pulses["max_us"]),
        "cpu": 100.0 * int(process["cpu_ticks"]) / int(process["ticks_per_second"]) / float(process["wall_seconds"]),
        "rss_mb": int(process["rss_kb"]) / 1024.0,
        "malformed": int(load["malformed"]),
    }

print(f"world benchmark: {clients} clients in {groups} groups syncing {rate} times a second for {seconds} s "
      f"among {elements} elements, loopback")
print(f"{'':14}{'clients':>8}{'updates/s':>10}{'records/s':>10}{'KB/s':>8}"
      f"{'p50 us':>8}{'p99 us':>8}{'max us':>8}{'CPU %':>7}{'RSS MB':>8}")
for name, label in (("server", "vortan-server"), ("relay", "bare relay")):
    r = rows[name]
    print(f"{label:14}{r['ready']:>8}{r['updates']:>10.0f}{r['records']:>10.0f}{r['bytes'] / 1024:>8.1f}"
          f"{r['p50_us']:>8}{r['p99_us']:>8}{r['max_us']:>8}{r['cpu']:>7.1f}{r['rss_mb']:>8.1f}")
print("(per client per second: updates are player sync records with new data, records all sync records, "
      "KB/s the datagram bytes)")
server, relay = rows["server"], rows["relay"]
def ratio(a, b):
    return f"{a / b:.2f}" if b else "n/a"
print(f"server / bare relay: update rate {ratio(server['updates'], relay['updates'])}, "
      f"pulse p50 {ratio(server['p50_us'], relay['p50_us'])}, pulse p99 {ratio(server['p99_us'], relay['p99_us'])}, "
      f"CPU {ratio(server['cpu'], relay['cpu'])}")
if server["malformed"] or relay["malformed"]:
    print(f"malformed world messages: server {server['malformed']}, relay {relay['malformed']}")
PYTHON
