#!/usr/bin/env bash
# Network boot end to end inside network namespaces that this script makes: ovl_dhcp.exe (over
# dnsmasq) and ovl_tftpd.exe serve a boot folder, and a client boots from them.
#   netboot.sh udhcpc STAGE LISTENER   busybox udhcpc in a second namespace (veth pair) takes a
#                                      lease, then fetches the boot file over TFTP
#   netboot.sh qemu STAGE LISTENER     qemu-system-x86_64 with its iPXE ROM on a tap device loads
#                                      pxelinux.0, which prints a marker on the serial line
#                                      (OVL_NETBOOT_DEMO=1: the stage's own pxe/ folder; the
#                                      marker is its menu's title)
# STAGE holds ovl_dhcp.exe and ovl_tftpd.exe; LISTENER is boot_status_listener (the window that
# counts the boot file server's reports), which this script starts beside both servers.
#   netboot.sh MODE STAGE VIEWER console [PLANT SITESIM]
#                                      the console ovl4_quill itself (offscreen, on a copy of
#                                      STAGE, started with --dhcp ... --pxe) starts both servers;
#                                      its PXE labels are read from its debug lines, which VIEWER
#                                      (vordebugger) prints. With PLANT (file, folder or symlink)
#                                      a second account (nobody) first keeps one of that kind at
#                                      every name the console once wrote in TEMP, and the console
#                                      also switches the web executor on against SITESIM (the
#                                      site exam server simulator): all three must start
#                                      unattended, and nothing of nobody's is written or followed.
# In every mode dnsmasq must run as nobody; with udhcpc its lease file must hold the client's
# lease. OVL_NETBOOT_KEEP=1 keeps the work folder for a look afterwards.
# The qemu client runs under OVL_NETBOOT_ACCEL: auto (the default: KVM where /dev/kvm is
# writable, then the same boot once more under TCG when the KVM guest ends, shows nothing within
# OVL_NETBOOT_KVM_QUIET_MS or no marker within OVL_NETBOOT_KVM_WAIT_MS, as a nested KVM that
# cannot run the guest does), kvm (KVM only) or tcg. OVL_NETBOOT_FAKE_BROKEN_KVM=exit|reset|
# silent|stuck has such a KVM stand in for KVM (broken_kvm_qemu.sh), even without /dev/kvm.
# Exits 77 (skip) where it cannot run, with the reason.
# Prints the figures: time to the first lease, time to the marker and the accelerator that booted
# the client (tcg, kvm, or kvm→tcg), granted and refused requests.
set -euo pipefail
mode=$1 stage=$2 listener=$3 driver=${4:-direct} plant=${5:-} sitesim=${6:-}

skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "needs root to make network namespaces"
for tool in ip dnsmasq; do command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || skip "$tool is not installed"; done
case $mode in
  udhcpc) command -v busybox >/dev/null || skip "busybox (udhcpc) is not installed"
          command -v tftp >/dev/null || skip "tftp (tftp-hpa) is not installed" ;;
  qemu) accel_choice=${OVL_NETBOOT_ACCEL:-auto} fake_broken_kvm=${OVL_NETBOOT_FAKE_BROKEN_KVM:-}
        case $accel_choice in auto|kvm|tcg) ;; *) echo "OVL_NETBOOT_ACCEL is auto, kvm or tcg, not $accel_choice"; exit 2 ;; esac
        case $fake_broken_kvm in ''|exit|reset|silent|stuck) ;; *) echo "unknown OVL_NETBOOT_FAKE_BROKEN_KVM $fake_broken_kvm"; exit 2 ;; esac
        first_accel=$accel_choice
        if [ "$accel_choice" = auto ]; then
          first_accel=tcg
          if [ -w /dev/kvm ] || [ -n "$fake_broken_kvm" ]; then first_accel=kvm; fi
        fi
        wait_ms=${OVL_NETBOOT_WAIT_MS:-120000}
        kvm_wait_ms=${OVL_NETBOOT_KVM_WAIT_MS:-45000} kvm_quiet_ms=${OVL_NETBOOT_KVM_QUIET_MS:-10000}
        here=$(cd "$(dirname "$0")" && pwd)
        command -v qemu-system-x86_64 >/dev/null || skip "qemu-system-x86 is not installed"
        [ -f /usr/lib/PXELINUX/pxelinux.0 ] || skip "pxelinux is not installed"
        [ -f /usr/lib/syslinux/modules/bios/ldlinux.c32 ] || skip "syslinux-common is not installed" ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
[ "$driver" != console ] || [ -x "$stage/ovl4_quill" ] || skip "the console is not staged in $stage"
[ -z "$plant" ] || getent passwd nobody >/dev/null || skip "there is no account nobody to plant files with"
[ -z "$sitesim" ] || command -v curl >/dev/null || skip "curl is not installed"

# taskkill ends programs by name anywhere on the machine: in a PID namespace of its own (with
# its own /proc) this run sees, and ends, only its own ovl_dhcp.exe, not another run's.
if [ -z "${OVL_NETBOOT_PID_NS:-}" ] && OVL_NETBOOT_PID_NS=1 unshare --pid --fork --mount-proc true 2>/dev/null; then
  OVL_NETBOOT_PID_NS=1 exec unshare --pid --fork --kill-child --mount-proc "$0" "$@"
fi

# The run's names end in its work folder's unique suffix (short enough for an interface name),
# not in a process number, which repeats (in its PID namespace every run is process 1) and may
# meet the names a run killed before its cleanup left behind.
work=$(mktemp -d /tmp/ovl-netboot-XXXXXX)
id=${work##*-}
srv=ovl-nb-srv-$id cli=ovl-nb-cli-$id
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  # Whatever still runs in the server's namespace (the console's children among them).
  for pid in $(ip netns pids "$srv" 2>/dev/null); do kill -9 "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  ip netns del "$srv" 2>/dev/null || true
  ip netns del "$cli" 2>/dev/null || true
  [ -n "${OVL_NETBOOT_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
if ! ip netns add "$srv" 2>"$work/netns.err"; then
  [ ! -e "/run/netns/$srv" ] || { echo "FAIL: namespace $srv exists already"; exit 1; }
  skip "network namespaces are not permitted here: $(cat "$work/netns.err")"
fi
ip -n "$srv" link set lo up

# The test network: the server at .1 of a /24 that exists only inside these namespaces.
server=192.168.16.1
if [ "$mode" = udhcpc ]; then
  ip netns add "$cli"
  ip -n "$cli" link set lo up
  ip link add ovl-s-$id type veth peer name ovl-c-$id
  ip link set ovl-s-$id netns "$srv"
  ip link set ovl-c-$id netns "$cli"
  ip -n "$srv" addr add $server/24 dev ovl-s-$id
  ip -n "$srv" link set ovl-s-$id up
  ip -n "$cli" link set ovl-c-$id up
else
  ip -n "$srv" tuntap add ovl-t-$id mode tap || skip "tap devices are not permitted here"
  ip -n "$srv" addr add $server/24 dev ovl-t-$id
  ip -n "$srv" link set ovl-t-$id up
fi

# The console folder with the boot file server and its boot folder; the TEMP folder with the
# DHCP server and the INI that the console writes for network boot.
mkdir -p "$work/console/pxe" "$work/temp"
if [ "$driver" = console ]; then
  cp -a "$stage/." "$work/console/"
  # taskkill that ends only this run's programs (their argv[0] lies below $work), so that other
  # tests' servers of the same names live on.
  rm -f "$work/console/taskkill"
  cat >"$work/console/taskkill" <<SCRIPT
#!/bin/bash
name=; sig=TERM; prev=
for a in "\$@"; do
  case \$a in /F|/f) sig=KILL ;; esac
  case \$prev in /IM) name=\$a ;; /fi) name=\${a##* } ;; esac
  prev=\$a
done
for d in /proc/[0-9]*; do
  argv0=
  { IFS= read -r -d '' argv0 <"\$d/cmdline"; } 2>/dev/null
  case \$argv0 in "$work"/*) [ "\${argv0##*/}" = "\$name" ] && kill -\$sig "\${d#/proc/}" 2>/dev/null ;; esac
done
exit 0
SCRIPT
  chmod 755 "$work/console/taskkill"
else
  cp "$stage/ovl_tftpd.exe" "$work/console/"
  cp "$stage/ovl_dhcp.exe" "$work/temp/"
fi
if [ "${OVL_NETBOOT_DEMO:-0}" = 1 ]; then
  # The stage's boot folder as built: the client is to show its menu's title.
  [ "$mode" = qemu ] || { echo "OVL_NETBOOT_DEMO needs the qemu client"; exit 2; }
  [ -f "$stage/pxe/pxelinux.0" ] || { echo "FAIL: the stage's pxe/ has no pxelinux.0"; exit 1; }
  cp -a "$stage/pxe/." "$work/console/pxe/"
  marker=$(sed -n 's/^MENU TITLE //p' "$work/console/pxe/default" | head -n 1)
  [ -n "$marker" ] || { echo "FAIL: the stage's pxe/default has no menu title"; exit 1; }
else
  if [ "$mode" = udhcpc ]; then
    head -c 30000 /dev/urandom >"$work/console/pxe/pxelinux.0"
  else
    cp /usr/lib/PXELINUX/pxelinux.0 /usr/lib/syslinux/modules/bios/ldlinux.c32 "$work/console/pxe/"
  fi
  marker=OVL-PXE-MARKER-$id
  # Every name under pxelinux.cfg/ is served from pxe/default. Its default entry names a kernel that
  # is not there, so pxelinux prints "Could not find kernel image: <marker>" on the serial line
  # (its requests for that name count as refused). OVL_NETBOOT_CFG replaces the file (%s: marker).
  printf "${OVL_NETBOOT_CFG:-SERIAL 0 115200\\nPROMPT 0\\nDEFAULT %s\\n}" "$marker" >"$work/console/pxe/default"
fi
[ "$driver" = console ] || printf '[LISTEN_ON]\r\n%s\r\n[LOGGING]\r\nLogLevel=None\r\n[RANGE_SET]\r\nDHCPRange=192.168.16.0-192.168.16.254\r\nSubnetMask=255.255.255.0\r\nAddressTime=360\r\nNextServer=%s\r\nTFTPServerName=%s\r\nBootFileOption=pxelinux.0\r\n' \
  $server $server $server >"$work/temp/ovl_dhcp.ini"

# A second account keeps a file, folder or link at every name the console once wrote in TEMP
# (TEMP shared and sticky, as /tmp is); the links point at a file of root's.
planted_names="ovl_agent.exe ovl_dhcp.exe ovl_dhcp.ini ovl_dhcp. ovl_dhcp.htm"
if [ -n "$plant" ]; then
  chmod 711 "$work"
  chmod 1777 "$work/temp"
  printf 'root only\n' >"$work/victim"
  for name in $planted_names; do
    case $plant in
      file) setpriv --reuid=65534 --regid=65534 --clear-groups sh -c \
              'printf "#!/bin/sh\necho 6.6.6.6\n" >"$1" && chmod 777 "$1"' - "$work/temp/$name" ;;
      folder) setpriv --reuid=65534 --regid=65534 --clear-groups mkdir -m 777 "$work/temp/$name" ;;
      symlink) setpriv --reuid=65534 --regid=65534 --clear-groups ln -s "$work/victim" "$work/temp/$name" ;;
      *) echo "unknown plant $plant"; exit 2 ;;
    esac
  done
  planted=$(cd "$work/temp" && stat -c '%n %U %F %s' $planted_names)
fi

now_ms() { date +%s%3N; }
# Runs a check again and again until it holds, for at most $1 seconds: a loaded machine is slow,
# and a wait ends as soon as its condition holds.
wait_until() {
  local limit_ms=$(($1 * 1000)) began
  began=$(now_ms)
  shift
  until "$@"; do
    [ $(($(now_ms) - began)) -lt $limit_ms ] || return 1
    sleep 0.05
  done
}
# A window (the listener's, the viewer's) receives once its socket is listening in the server's namespace.
window_open() { ip netns exec "$srv" grep -qF "@ovl-winmsg/$1" /proc/net/unix; }
ended() { ! kill -0 "$1" 2>/dev/null; }
touch "$work/dhcp.err"
if [ "$driver" = console ]; then
  # The console's debug lines "Quill PXE OK=.. Err=.. Ping=.." become the listener's count lines.
  export OVL_DESKTOP=ovl-nb-$id
  ip netns exec "$srv" "$listener" | sed -un 's/^.*Quill PXE OK=\(.*\) Err=\(.*\) Ping=\(.*\)$/granted=\1 refused=\2 last=\3/p' \
    >"$work/counts" & pids+=($!)
  # The console drops debug lines while no viewer is there, its first count line among them.
  wait_until 30 window_open "ovl-nb-$id/" || { echo "FAIL: the debug viewer did not open its window"; exit 1; }
  web=()
  if [ -n "$sitesim" ]; then
    # The site exam server simulator inside the server's namespace; the web executor on port 8080.
    ip netns exec "$srv" "$sitesim" --port 18416 >"$work/sitesim.log" 2>&1 & pids+=($!)
    web=(--server 127.0.0.1 --port 18416 --jtweb 8080)
  fi
  # Without XDG_RUNTIME_DIR the console's run folder lies in TEMP, among the planted names.
  ip netns exec "$srv" env -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=offscreen TEMP="$work/temp" OVL_QUILL_DEBUG=1 \
    "$work/console/ovl4_quill" --dhcp $server 192.168.16.0 24 --pxe "${web[@]}" >"$work/console.log" 2>&1 &
  console_pid=$!; pids+=($console_pid)
  launched=$(now_ms)
  # The first line comes when btnPXEClick has started both servers (labels reset to "---").
  wait_until 60 test -s "$work/counts" ||
    { echo "FAIL: the console started no network boot: $(cat "$work/console.log")"; exit 1; }
  start=$(now_ms)
  echo "console: network boot on after $((start - launched)) ms from its launch"
else
  handle=7000001  # the listener's window is seen inside the server's namespace only
  ip netns exec "$srv" "$listener" $handle >"$work/counts" 2>&1 & pids+=($!)
  wait_until 30 window_open "0/$handle" || { echo "FAIL: the listener did not open its window: $(cat "$work/counts")"; exit 1; }
  ip netns exec "$srv" "$work/console/ovl_tftpd.exe" $handle & pids+=($!)
  start=$(now_ms)
  ip netns exec "$srv" "$work/temp/ovl_dhcp.exe" -v 2>"$work/dhcp.err" & pids+=($!)
fi
dhcp_pid=
find_dhcp() {
  for pid in $(ip netns pids "$srv"); do
    argv0=$(tr '\0' '\n' </proc/$pid/cmdline 2>/dev/null | head -n 1) || continue
    # It runs under its own name, so ending it by that name ends the service.
    [ "$(basename "$argv0")" = ovl_dhcp.exe ] && dhcp_pid=$pid && return 0
  done
  return 1
}
wait_until 30 find_dhcp ||
  { echo "FAIL: ovl_dhcp.exe is not running: $(cat "$work/dhcp.err" "$work/console.log" 2>/dev/null)"; exit 1; }

# A DHCP server that ended under the test was most likely ended by name from outside (another
# run's taskkill /IM ovl_dhcp.exe ends every program of that name on the machine).
fail() {
  echo "FAIL: $*"
  ended "$dhcp_pid" && echo "ovl_dhcp.exe (dnsmasq, process $dhcp_pid) is no longer running"
  echo "--- counts"; cat "$work/counts"; echo "--- dhcp"; cat "$work/dhcp.err"; exit 1
}

# dnsmasq (in ovl_dhcp.exe's process) gave up root for nobody once its socket and lease file were open.
uid=
runs_as_nobody() { uid=$(awk '/^Uid:/ { print $2 }' /proc/$dhcp_pid/status 2>/dev/null) && [ "$uid" = 65534 ]; }
wait_until 30 runs_as_nobody || fail "dnsmasq runs as uid $uid, not nobody"
if [ "$driver" = console ]; then
  run_folder=$(dirname "$(tr '\0' '\n' </proc/$dhcp_pid/cmdline | head -n 1)")
  [ "$(stat -c '%a %u' "$run_folder")" = "700 0" ] || fail "run folder $run_folder is $(stat -c '%a %u' "$run_folder")"
  lease_file=$run_folder/ovl_dhcp.
else
  lease_file=$work/temp/ovl_dhcp.
fi

# What nobody planted is as it was, and root's file behind the links was not written.
check_planted() {
  [ -z "$plant" ] && return 0
  [ "$(cat "$work/victim")" = "root only" ] || fail "root's file was written: $(cat "$work/victim")"
  now=$(cd "$work/temp" && stat -c '%n %U %F %s' $planted_names)
  [ "$now" = "$planted" ] || fail "planted names changed: $now"
}
check_planted
if [ -n "$sitesim" ]; then
  # The web executor started after DHCP and the boot server, from the same command line.
  for _ in $(seq 100); do
    ip netns exec "$srv" curl -s -m 2 -o "$work/ident" -w '%{http_code}' 'http://127.0.0.1:8080/?mod=ident' 2>/dev/null |
      grep -q 200 && break
    sleep 0.2
  done
  grep -q vorOvlObj "$work/ident" 2>/dev/null || fail "the web executor did not start: $(cat "$work/console.log")"
  echo "web executor: answers /?mod=ident"
fi

if [ "$mode" = udhcpc ]; then
  cat >"$work/lease.sh" <<SCRIPT
#!/bin/sh
[ "\$1" = bound ] || exit 0
echo "ip=\$ip siaddr=\$siaddr boot_file=\$boot_file tftp=\$tftp subnet=\$subnet" >"$work/lease"
SCRIPT
  chmod +x "$work/lease.sh"
  # Until the kernel has put both ends of the pair in operation, what they send is dropped.
  link_up() { ip -n "$1" -o link show "$2" 2>/dev/null | grep -q "state UP"; }
  wait_until 30 link_up "$srv" ovl-s-$id || fail "the server's link did not come up"
  wait_until 30 link_up "$cli" ovl-c-$id || fail "the client's link did not come up"
  # dnsmasq pings an address for about 3 s before its first offer; up to 30 tries a second apart
  # leave room for a busy machine, and the client stops at its first lease.
  ip netns exec "$cli" busybox udhcpc -i ovl-c-$id -f -q -n -t 30 -T 1 -s "$work/lease.sh" >/dev/null 2>&1 ||
    fail "udhcpc got no lease"
  lease_ms=$(( $(now_ms) - start ))
  read -r lease <"$work/lease"
  echo "lease: $lease"
  eval "$lease"
  case $ip in 192.168.16.*) ;; *) fail "address $ip outside the range" ;; esac
  [ "$ip" != 192.168.16.0 ] && [ "$ip" != 192.168.16.255 ] && [ "$ip" != $server ] || fail "address $ip may not be handed out"
  [ "$siaddr" = $server ] || fail "next server $siaddr"
  [ "$boot_file" = pxelinux.0 ] || fail "boot file $boot_file"
  [ "$tftp" = $server ] || fail "option 66 $tftp"
  ip -n "$cli" addr add "$ip/24" dev ovl-c-$id
  (cd "$work" && ip netns exec "$cli" tftp $server -m binary -c get pxelinux.0 fetched) || fail "TFTP fetch failed"
  cmp -s "$work/fetched" "$work/console/pxe/pxelinux.0" || fail "fetched file differs"
  want="granted=1 refused=--- last=$ip"
  counted() { last=$(tail -n 1 "$work/counts") && [ "$last" = "$want" ]; }
  wait_until 30 counted || fail "counters: $last"
  echo "figures: first lease after ${lease_ms} ms; boot file requests: $last"
  wait_until 30 grep -q " $ip " "$lease_file" || fail "the lease of $ip is not in $lease_file"
  echo "lease file: $(cat "$lease_file")"
  check_planted
  if [ "$driver" = console ]; then
    # Ended as run.sh ends it: the run folder goes with the console.
    kill -TERM "$console_pid"
    wait_until 30 ended "$console_pid" || fail "the console did not end on SIGTERM"
    [ ! -e "$run_folder" ] || fail "the run folder $run_folder outlived the console"
    check_planted
    echo "PASS"
    exit 0
  fi
  # Ending the program by its name ends the DHCP service.
  ip netns exec "$srv" "$stage/taskkill" /IM ovl_dhcp.exe /F >/dev/null 2>&1 || true
  wait_until 30 ended "$dhcp_pid" || fail "ovl_dhcp.exe still runs after taskkill"
  echo "PASS"
  exit 0
fi

# qemu: the client boots from the tap device until the marker shows on its serial line (COM1,
# where pxelinux writes). The firmware (SeaBIOS, then iPXE) shows its screen on COM2, so that a
# guest that runs says so within a second, without doubling pxelinux's own lines on COM1.
printf '\xf8\x02' >"$work/sercon-port"  # 0x2f8, COM2
# What qemu said, less its note on the firmware setting's name.
qemu_said() { grep -v 'should be prefixed with "opt/"' "$work/qemu-$1.log" | paste -sd ' '; }
# The last line of text on a console file, without its terminal control sequences.
last_line() { sed 's/\x1b\[[0-9;?]*[A-Za-z]//g; s/\x1bc//g' "$1" 2>/dev/null | tr '\r\b' '\n\n' | grep -a '[[:alnum:]]' | tail -n 1; }
# Boots the client once under accelerator $1 and waits for the marker: gives up when qemu ends,
# after $2 ms, or after $3 ms with nothing on the firmware's console (0: no such bound). Sets
# marker_ms, or why it gave up.
boot_client() {
  local accel=$1 bound_ms=$2 quiet_ms=$3 program=qemu-system-x86_64 qemu launched waited
  [ "$accel" = kvm ] && [ -n "$fake_broken_kvm" ] && program=$here/broken_kvm_qemu.sh
  local serial=$work/serial-$accel firmware=$work/firmware-$accel
  launched=$(now_ms)
  ip netns exec "$srv" "$program" -accel "$accel" -m 256 -display none -no-reboot -boot n \
    -netdev tap,id=n0,ifname=ovl-t-$id,script=no,downscript=no -device e1000,netdev=n0 \
    -serial file:"$serial" -serial file:"$firmware" -fw_cfg name=etc/sercon-port,file="$work/sercon-port" \
    -monitor none >"$work/qemu-$accel.log" 2>&1 &
  qemu=$!; pids+=("$qemu")
  while ! grep -qaF -- "$marker" "$serial" 2>/dev/null; do
    waited=$(( $(now_ms) - launched ))
    if ! kill -0 $qemu 2>/dev/null; then why="qemu ended after $waited ms: $(qemu_said "$accel")"
    elif [ "$waited" -ge "$bound_ms" ]; then why="no marker within $bound_ms ms"
    elif [ "$quiet_ms" -gt 0 ] && [ "$waited" -ge "$quiet_ms" ] && [ ! -s "$firmware" ]; then
      why="nothing on the firmware's console within $quiet_ms ms"
    else sleep 0.1; continue; fi
    kill -9 $qemu 2>/dev/null || true
    wait $qemu 2>/dev/null || true
    [ ! -s "$firmware" ] || why="$why; the firmware's last line: $(last_line "$firmware")"
    [ ! -s "$serial" ] || why="$why; serial: $(tail -c 300 "$serial" | tr -d '\0')"
    return 1
  done
  marker_ms=$(( $(now_ms) - launched ))
  kill -9 $qemu 2>/dev/null || true
  wait $qemu 2>/dev/null || true
}
if [ "$first_accel" = tcg ]; then
  boot_client tcg "$wait_ms" 0 || fail "under tcg: $why"
  accel=tcg
elif [ "$accel_choice" = kvm ]; then
  boot_client kvm "$wait_ms" "$kvm_quiet_ms" || fail "under kvm: $why"
  accel=kvm
elif boot_client kvm "$kvm_wait_ms" "$kvm_quiet_ms"; then
  accel=kvm
else
  # KVM is there but cannot run this guest (a nested KVM may not): the same boot under TCG, whose
  # failure fails the test.
  echo "kvm did not boot the client: $why"
  echo "booting it once more under tcg"
  boot_client tcg "$wait_ms" 0 || fail "under tcg, after kvm did not boot the client: $why"
  accel=kvm→tcg
fi
sleep 0.2
last=$(tail -n 1 "$work/counts")
case $last in granted=[1-9]*) ;; *) fail "no granted request counted: $last" ;; esac
echo "figures: marker after ${marker_ms} ms (accel $accel); boot file requests: $last"
echo "PASS"
