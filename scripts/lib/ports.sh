# Sourced by run.sh: TCP port checks on this PC (any local address).

port_free() { ! ss -Hltn "sport = :$1" | grep -q .; }
port_in_use() { ! port_free "$1"; }
port_number() { [[ $1 =~ ^[0-9]{1,5}$ ]] && [ "$1" -ge 1 ] && [ "$1" -le 65535 ]; }

# The first port from $1 to $2 that nothing listens on.
first_free_port() {
  local p
  for p in $(seq "$1" "$2"); do
    port_free "$p" && { echo "$p"; return 0; }
  done
  return 1
}

# The port that the environment variable named $1 gives, refused when it is busy, or else the first
# free one from $2 to $3.
chosen_port() {
  local name=$1 port=${!1:-}
  if [ -z "$port" ]; then
    first_free_port "$2" "$3" || { echo "run.sh: no free port from $2 to $3; set $name" >&2; return 1; }
    return 0
  fi
  port_number "$port" || { echo "run.sh: $name=$port is not a port number" >&2; return 1; }
  port_free "$port" || { echo "run.sh: port $port ($name) is in use by another program" >&2; return 1; }
  echo "$port"
}

# The process ids listening on port $1 (those this user may see).
port_owners() { ss -Hltnp "sport = :$1" | grep -o 'pid=[0-9]*' | cut -d= -f2 | sort -u; }
