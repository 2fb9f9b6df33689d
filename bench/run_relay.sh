#!/usr/bin/env bash
# Relay benchmark: N headless clients chat at a steady rate through the real
# server (every chat line is broadcast to every client), then the same load goes
# through the bare ENet relay built from the same transport. Prints both message
# rates and main-loop pulse times (p50, p99) and the server's ratios to the
# baseline. Loopback only.
#
#   bash bench/run_relay.sh [CLIENTS] [RATE_PER_CLIENT] [SECONDS]
#
# Defaults: 127 clients (the most a server admits), 10 messages per second each,
# 10 seconds. Builds the "bench" preset first unless VORTAN_BUILD_DIR names a
# build directory that already has the server, the bot and the bare relay.
set -euo pipefail

CLIENTS=${1:-127}
RATE=${2:-10}
SECONDS_OF_LOAD=${3:-10}
source "$(dirname "$0")/lib.sh"
bench_build

bench_workspace

# --- the real server -------------------------------------------------------
GAME_PORT=$(write_server_config "$WORK/server")
(cd "$WORK/server" && exec "$SERVER" -allowadmin -noinput -pulsestats "$WORK/server-pulses.txt" \
    >"$WORK/server.out" 2>&1) &
SERVER_PID=$!
wait_for_text "$WORK/server.out" "Resources loaded"
"$BOT" --load "$CLIENTS" --rate "$RATE" --duration "$SECONDS_OF_LOAD" --port "$GAME_PORT" >"$WORK/server-load.txt"
kill -TERM "$SERVER_PID"
wait "$SERVER_PID" || true
SERVER_PID=""

# --- the bare relay, same load -----------------------------------------------
RELAY_PORT=$(free_port)
"$RELAY" --port "$RELAY_PORT" --bind 127.0.0.1 --pulsestats "$WORK/relay-pulses.txt" >"$WORK/relay.out" 2>&1 &
RELAY_PID=$!
wait_for_text "$WORK/relay.out" "relaying on"
"$BOT" --load "$CLIENTS" --rate "$RATE" --duration "$SECONDS_OF_LOAD" --port "$RELAY_PORT" --raw \
    >"$WORK/relay-load.txt"
kill -INT "$RELAY_PID"
wait "$RELAY_PID" || true
RELAY_PID=""

# --- report ------------------------------------------------------------------
python3 - "$WORK" "$CLIENTS" "$RATE" "$SECONDS_OF_LOAD" <<'EOF'
import sys
work, clients, rate, seconds = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]

def report(path):
    values = {}
    for line in open(path):
        if ":" in line:
            key, value = line.split(":", 1)
            values[key.strip()] = value.split()[0]
        elif line.startswith(("pulses", "p50_us", "p90_us", "p99_us", "max_us")):
            key, value = line.split()
            values[key] = value
    return values

rows = {}
for name in ("server", "relay"):
    load = report(f"{work}/{name}-load.txt")
    pulses = report(f"{work}/{name}-pulses.txt")
    rows[name] = {
        "ready": int(load["clients ready"].split()[0]),
        "sent_per_s": int(load["messages sent"]) / float(load["seconds"]),
        "received_per_s": int(load["messages received"]) / float(load["seconds"]),
        "pulses": int(pulses["pulses"]),
        "p50_us": int(pulses["p50_us"]),
        "p99_us": int(pulses["p99_us"]),
    }

print(f"relay benchmark: {clients} clients x {rate} msg/s for {seconds} s, loopback")
print(f"{'':14}{'clients':>8}{'sent/s':>10}{'relayed/s':>11}{'pulses':>8}{'p50 us':>8}{'p99 us':>8}")
for name, label in (("server", "vortan-server"), ("relay", "bare relay")):
    r = rows[name]
    print(f"{label:14}{r['ready']:>8}{r['sent_per_s']:>10.0f}{r['received_per_s']:>11.0f}"
          f"{r['pulses']:>8}{r['p50_us']:>8}{r['p99_us']:>8}")
server, relay = rows["server"], rows["relay"]
def ratio(a, b):
    return f"{a / b:.2f}" if b else "n/a"
print(f"server / bare relay: relayed rate {ratio(server['received_per_s'], relay['received_per_s'])}, "
      f"pulse p50 {ratio(server['p50_us'], relay['p50_us'])}, pulse p99 {ratio(server['p99_us'], relay['p99_us'])}")
EOF
