# Shell helpers of the load benchmarks (run_relay.sh, run_world.sh); sourced.

BENCH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Builds the "bench" preset first unless VORTAN_BUILD_DIR names a build directory
# that already has the server, the bot and the bare relay; sets their paths.
bench_build() {
    if [[ -z "${VORTAN_BUILD_DIR:-}" ]]; then
        VORTAN_BUILD_DIR="$BENCH_ROOT/build/bench"
        (cd "$BENCH_ROOT" && cmake --preset bench >/dev/null &&
            cmake --build --preset bench -j2 --target vortan-server vortan-bot vortan-bare-relay >/dev/null)
    fi
    VORTAN_BUILD_DIR=$(cd "$VORTAN_BUILD_DIR" && pwd)
    SERVER="$VORTAN_BUILD_DIR/Server/vortan-server"
    BOT="$VORTAN_BUILD_DIR/tools/vortan-bot"
    RELAY="$VORTAN_BUILD_DIR/bench/relay/vortan-bare-relay"
}

# A temporary folder WORK, removed at exit together with the server and the relay
# if they still run (SERVER_PID, RELAY_PID).
bench_workspace() {
    WORK=$(mktemp -d)
    SERVER_PID=""
    RELAY_PID=""
    trap bench_cleanup EXIT
}

bench_cleanup() {
    [[ -n "$SERVER_PID" ]] && kill "$SERVER_PID" 2>/dev/null || true
    [[ -n "$RELAY_PID" ]] && kill "$RELAY_PID" 2>/dev/null || true
    rm -rf "$WORK"
}

# A port free for UDP and TCP on 127.0.0.1 (the game port also serves HTTP).
free_port() {
    python3 - <<'PYTHON'
import socket
while True:
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as udp, \
         socket.socket(socket.AF_INET, socket.SOCK_STREAM) as tcp:
        udp.bind(("127.0.0.1", 0))
        port = udp.getsockname()[1]
        try:
            tcp.bind(("127.0.0.1", port))
        except OSError:
            continue
        print(port)
        break
PYTHON
}

# Waits until the file contains the text (at most 60 s), looking every 20 ms.
wait_for_text() {
    for _ in $(seq 3000); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.02
    done
    echo "timed out waiting for '$2' in $1" >&2
    cat "$1" >&2
    return 1
}

# Writes server.xml for a benchmark server on free loopback ports into the folder
# (with the further elements given) and prints the game port.
write_server_config() {
    local game_port rcon_port
    game_port=$(free_port)
    rcon_port=$(free_port)
    mkdir -p "$1"
    cat >"$1/server.xml" <<XML
<server>
  <game>rivo:one</game>
  <maxplayers>127</maxplayers>
  <bindip>127.0.0.1</bindip>
  <port>$game_port</port>
  <httpport>$game_port</httpport>
  <rconport>$rcon_port</rconport>
  ${2:-}
</server>
XML
    echo "$game_port"
}
