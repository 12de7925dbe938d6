# What the tests' server scripts share: watching and stopping processes,
# free loopback ports, and waiting for a server's greeting. Sourced, never
# run. The caller sets HOST, the loopback address the servers listen on, and
# READY_TIMEOUT_SECS, how long a server may take to greet.

# Whether the process runs; a zombie (an ended child that no one reaped) does not.
is_running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

children_of() {
    local stat line ppid
    for stat in /proc/[0-9]*/stat; do
        line=$(cat "$stat" 2>/dev/null) || continue
        read -r _ ppid _ <<<"${line##*) }"
        [ "$ppid" = "$1" ] && basename "$(dirname "$stat")"
    done
    return 0
}

wait_until_ended() {
    local deadline=$((SECONDS + $1)) pid
    shift
    for pid in "$@"; do
        while is_running "$pid"; do
            [ $SECONDS -ge $deadline ] && return 1
            sleep 0.05
        done
    done
}

# The first line the server sends on a new connection to the port.
greeting() {
    local line=
    exec 3<>"/dev/tcp/$HOST/$1" || return 1
    read -r -t 2 line <&3 || true
    printf '%s\n' "$line"
}

# Waits until a connection to the port is greeted with a line that begins
# with the expected text.
wait_for_greeting() {
    local port=$1 expected=$2 deadline=$((SECONDS + READY_TIMEOUT_SECS)) line
    while [ $SECONDS -lt $deadline ]; do
        line=$(greeting "$port" 2>/dev/null) || line=
        [[ $line == "$expected"* ]] && return 0
        sleep 0.05
    done
    return 1
}

# COUNT distinct free ports of HOST.
free_ports() {
    python3 -c '
import socket
sockets = [socket.socket() for _ in range('"$1"')]
for s in sockets:
    s.bind(("'"$HOST"'", 0))
print(*(s.getsockname()[1] for s in sockets))'
}

# Ends the master process and its children, the children by force when the
# master leaves them; false when they do not end.
stop_master() {
    local master=$1 timeout=$2 processes
    mapfile -t processes < <(echo "$master"; children_of "$master")
    kill -TERM "$master" 2>/dev/null || true
    if ! wait_until_ended "$timeout" "${processes[@]}"; then
        kill -KILL "${processes[@]}" 2>/dev/null || true
        wait_until_ended "$timeout" "${processes[@]}" || return 1
    fi
}
