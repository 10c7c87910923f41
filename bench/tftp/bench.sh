#!/usr/bin/env bash
# Boot file server against Debian's tftpd-hpa: the same 50 MB file and the same client (curl) on
# loopback, blksize 512 and 1468. Each server runs on port 69 of a network namespace of its own;
# downloads alternate between the two so that a change in machine load hits both alike.
# Prints the best transfer times and their ratio (ovl_tftpd / tftpd-hpa), the servers' CPU time,
# and the memory that one open transfer costs.
# Usage: bench/tftp/bench.sh [build dir] [runs per case]   (needs root for ip netns)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
runs=${2:-5}
program=$build/stage/ovl_tftpd.exe
hpa=/usr/sbin/in.tftpd
[ -x "$program" ] || { echo "build first: $program is missing" >&2; exit 1; }
[ -x "$hpa" ] || { echo "tftpd-hpa is missing: apt-get install tftpd-hpa" >&2; exit 1; }
command -v curl >/dev/null || { echo "curl is missing" >&2; exit 1; }

work=$(mktemp -d /tmp/ovl-tftp-bench-XXXXXX)
declare -A ns=([ours]=ovl-tftp-bench-ours-$$ [hpa]=ovl-tftp-bench-hpa-$$) pid=()
cleanup() {
  for s in "${pid[@]}"; do kill "$s" 2>/dev/null || true; done
  wait 2>/dev/null || true
  for n in "${ns[@]}"; do ip netns del "$n" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
for s in ours hpa; do
  ip netns add "${ns[$s]}" || { echo "cannot make a network namespace (needs root)" >&2; exit 1; }
  ip -n "${ns[$s]}" link set lo up
done

mkdir -p "$work/srv/pxe"
cp "$program" "$work/srv/ovl_tftpd.exe"
head -c $((50 * 1024 * 1024)) /dev/urandom > "$work/srv/pxe/big.img"
size=$(stat -c %s "$work/srv/pxe/big.img")

# Any nonzero handle: no console window exists, so reads are served without messages.
ip netns exec "${ns[ours]}" "$work/srv/ovl_tftpd.exe" 1 &
pid[ours]=$!
# All addresses of the namespace (only its loopback): an explicit --address fails to resolve
# where no other interface is up.
ip netns exec "${ns[hpa]}" "$hpa" --ipv4 --foreground --user root --secure "$work/srv/pxe" &
pid[hpa]=$!
for s in ours hpa; do
  for _ in $(seq 100); do ip netns exec "${ns[$s]}" ss -uln | grep -q ':69 ' && break; sleep 0.05; done
done

# CPU seconds (user + system) of a server and of the processes it forked.
cpu_of() {
  local sum=0 p
  for p in ${pid[$1]} $(pgrep -P "${pid[$1]}" || true); do
    sum=$((sum + $(awk '{print $14 + $15 + $16 + $17}' /proc/"$p"/stat 2>/dev/null || echo 0)))
  done
  echo "$sum"
}

# Wall-clock seconds of one download.
download() {  # server blksize
  rm -f "$work/out"
  local t0 t1
  t0=$(date +%s.%N)
  ip netns exec "${ns[$1]}" curl -sS --tftp-blksize "$2" -o "$work/out" tftp://127.0.0.1/big.img
  t1=$(date +%s.%N)
  cmp -s "$work/out" "$work/srv/pxe/big.img" || { echo "$1: the received file differs" >&2; exit 1; }
  echo "$t0 $t1" | awk '{print $2 - $1}'
}

declare -A best
for b in 512 1468; do
  for _ in $(seq "$runs"); do
    for s in ours hpa; do
      t=$(download "$s" "$b")
      best[$s,$b]=$(echo "$t ${best[$s,$b]:-1e9}" | awk '{print ($1 < $2) ? $1 : $2}')
    done
  done
done
ticks=$(getconf CLK_TCK)
cpu_ours=$(cpu_of ours)  # tftpd-hpa's transfer processes are gone by now; its CPU is not comparable
echo "file: $size bytes, client: curl $(curl --version | awk 'NR==1{print $2}'), best of $runs alternating runs"
printf '%-8s %12s %12s %8s\n' blksize "ovl_tftpd s" "tftpd-hpa s" ratio
for b in 512 1468; do
  printf '%-8s %12.3f %12.3f %8.3f\n' "$b" "${best[ours,$b]}" "${best[hpa,$b]}" \
    "$(echo "${best[ours,$b]} ${best[hpa,$b]}" | awk '{print $1 / $2}')"
done
echo "ovl_tftpd CPU for all $((2 * runs)) downloads: $(echo "$cpu_ours $ticks" | awk '{printf "%.2f", $1 / $2}') s"

# Memory that K open transfers add: K clients ask for the file and then stay silent, so the
# transfers stay open (retransmitting) while the servers' memory is read.
memory_per_transfer() {  # server
  local k=50 before after
  pss() {  # kB: the server and, for tftpd-hpa, the processes it forked for transfers
    local sum=0 p
    for p in ${pid[$1]} $(pgrep -P "${pid[$1]}" || true); do
      sum=$((sum + $(awk '/^Pss:/{print $2}' /proc/"$p"/smaps_rollup 2>/dev/null || echo 0)))
    done
    echo "$sum"
  }
  before=$(pss "$1")
  ip netns exec "${ns[$1]}" python3 - "$k" <<'PY' &
import socket, sys, time
clients = []
for _ in range(int(sys.argv[1])):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.sendto(b"\0\1big.img\0octet\0blksize\0" + b"1468\0", ("127.0.0.1", 69))
    clients.append(s)
time.sleep(2.5)
PY
  local client=$!
  sleep 1.2
  after=$(pss "$1")
  wait "$client"
  echo "$(( (after - before) / k )) kB ($before -> $after kB for $k transfers)"
}
command -v python3 >/dev/null || { echo "python3 is missing: no memory figures"; exit 0; }
echo "memory per open transfer (proportional set size, blksize 1468):"
echo "  ovl_tftpd: $(memory_per_transfer ours)"
echo "  tftpd-hpa: $(memory_per_transfer hpa)"
