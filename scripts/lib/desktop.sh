# Sourced by run.sh: without a display, a desktop of its own for the console that the operator
# opens in a browser: Xvnc on loopback with a password made for this run, openbox for title bars,
# close boxes and focus, and the noVNC page served by websockify on loopback. Needs lib/ports.sh
# and lib/processes.sh.

desktop_pids=()
desktop_url=""
desktop_note=""

window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# Waits up to 10 s for the command "$@" to succeed while the process $pid runs.
desktop_wait() {
  local what=$1 pid=$2 log=$3
  shift 3
  wait_while_running "$pid" 100 "$@" && return 0
  case $? in
    1) echo "run.sh: $what ended at start:" >&2; tail -n 20 "$log" >&2 ;;
    *) echo "run.sh: $what did not start; see $log" >&2 ;;
  esac
  return 1
}

# Starts the desktop with its files and logs in $1; sets DISPLAY and XAUTHORITY for the console
# and desktop_url, the page to open.
desktop_start() {
  local dir=$1 tool
  for tool in Xvnc vncpasswd openbox websockify xauth mcookie xprop; do
    command -v "$tool" >/dev/null ||
      { echo "run.sh: no display and no $tool to make one (scripts/setup.sh installs it)" >&2; return 1; }
  done
  local novnc=/usr/share/novnc
  [ -f "$novnc/vnc.html" ] || { echo "run.sh: no display and no noVNC in $novnc (package novnc)" >&2; return 1; }
  local vnc_port novnc_port
  vnc_port=$(chosen_port OVL_VNC_PORT 5900 5999) || return 1
  novnc_port=$(chosen_port OVL_NOVNC_PORT 6080 6180) || return 1
  mkdir -p "$dir"
  chmod 700 "$dir"
  # Other accounts on this PC reach loopback too: the screen asks for a password made for this run
  # (VNC authentication takes 8 characters), and the X display admits only holders of its cookie.
  local password
  password=$(head -c 6 /dev/urandom | base64 | tr '+/' 'xy')
  (umask 077 && printf '%s\n' "$password" | vncpasswd -f >"$dir/vncpasswd")
  local cookie
  cookie=$(mcookie)
  export XAUTHORITY="$dir/Xauthority"
  # The server takes every cookie of its file whatever display it is listed under; the entry that
  # clients look up is added once the display number is known.
  (umask 077 && : >"$XAUTHORITY" && xauth -q add :0 . "$cookie")
  # Each runs in a session of its own, so that the Ctrl-C of the terminal reaches the console and
  # the script, which close the console's windows before the desktop goes.
  # Xvnc takes the first free display number and writes it to descriptor 3 once it accepts clients.
  setsid Xvnc -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -localhost -rfbport "$vnc_port" \
    -SecurityTypes VncAuth -PasswordFile "$dir/vncpasswd" -geometry 1280x800 -depth 24 \
    -desktop "Ovela test site" 3>"$dir/display" >"$dir/Xvnc.log" 2>&1 &
  local xvnc=$!
  desktop_pids+=("$xvnc")
  desktop_wait Xvnc "$xvnc" "$dir/Xvnc.log" test -s "$dir/display" || return 1
  export DISPLAY=":$(tr -dc 0-9 <"$dir/display")"
  xauth -q add "$DISPLAY" . "$cookie"
  unset WAYLAND_DISPLAY
  setsid openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  local wm=$!
  desktop_pids+=("$wm")
  # The console's windows get their frames from the start once openbox has claimed the screen.
  desktop_wait openbox "$wm" "$dir/openbox.log" window_manager_running || return 1
  setsid websockify --web "$novnc" "127.0.0.1:$novnc_port" "127.0.0.1:$vnc_port" >"$dir/websockify.log" 2>&1 &
  local proxy=$!
  desktop_pids+=("$proxy")
  desktop_wait websockify "$proxy" "$dir/websockify.log" port_in_use "$novnc_port" || return 1
  # The password goes in the fragment, which the browser keeps to itself.
  desktop_url="http://127.0.0.1:$novnc_port/vnc.html#autoconnect=1&resize=scale&password=$password"
  desktop_note="(or a VNC viewer on 127.0.0.1::$vnc_port, password $password)"
}

# Ends the desktop's programs with whatever they started (each leads a process group), the window
# manager and the proxy before the X server.
desktop_stop() {
  local i
  for ((i = ${#desktop_pids[@]} - 1; i >= 0; i--)); do stop_process "-${desktop_pids[i]}" 50; done
  desktop_pids=()
}
