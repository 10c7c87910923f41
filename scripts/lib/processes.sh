# Sourced by run.sh: waiting for a program that was just started, and ending one.

# Runs the command "$@" every tenth of a second, up to $2 times, while the process $1 runs.
# Status 0 once the command succeeds, 1 when the process ended first, 2 when the time ran out.
wait_while_running() {
  local pid=$1 tries=$2
  shift 2
  for _ in $(seq "$tries"); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  "$@" && return 0
  return 2
}

# Ends the process $1 (a process group as "-PGID"): SIGTERM, then SIGKILL when it still runs
# after $2 tenths of a second. Nothing happens when it has ended already.
stop_process() {
  local target=$1 tries=$2
  kill -TERM -- "$target" 2>/dev/null || return 0
  for _ in $(seq "$tries"); do kill -0 -- "$target" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL -- "$target" 2>/dev/null || true
}
