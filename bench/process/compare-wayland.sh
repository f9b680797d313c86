#!/usr/bin/env bash
# pmshell with the panel on a headless sway (the Wayland display) beside the same pmshell on
# Xvfb (the X11 display), quiet, in one run: CPU seconds per minute, context switches per
# second and peak resident memory of each. sway runs as an ordinary user (lumaris-sway, made
# when run as root).
#   bench/process/compare-wayland.sh [build-dir] [seconds]
source "$(dirname "$0")/process-figures.sh"
source "$(dirname "$0")/built-pmshell.sh"
command -v sway >/dev/null && command -v swaymsg >/dev/null ||
  { echo "sway is not installed (tools/install-deps --tests)" >&2; exit 1; }

scratch_desktop
(cd "$bin" && "$bin/setclass" -r >/dev/null)

# The compositor: its own runtime folder and configuration, one 1280 x 1024 output.
user=$(id -un)
if [[ $(id -u) -eq 0 ]]; then
  user=lumaris-sway
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
fi
chmod 755 "$work"
runtime=$work/run
install -d -m 700 -o "$user" "$runtime"
echo "output HEADLESS-1 resolution 1280x1024 position 0 0 scale 1" >"$work/sway.config"
setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups env -i PATH=/usr/bin:/bin \
  HOME="$work" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_RENDERER=pixman \
  WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
sway=$!
trap 'kill ${x11:-} ${wayland:-} ${sway:-} ${xvfb:-} 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  socket=$(cd "$runtime" 2>/dev/null && ls wayland-[0-9] 2>/dev/null | head -n 1) || true
  [[ -n $socket ]] && break
  sleep 0.1
done
[[ -n $socket ]] || { echo "sway did not start:" >&2; tail -5 "$work/sway.log" >&2; exit 1; }

PMSHELL_DISPLAY=x11 "$bin/pmshell" >/dev/null 2>&1 &
x11=$!
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket PMSHELL_DISPLAY=wayland "$bin/pmshell" \
  >/dev/null 2>"$work/wayland.err" &
wayland=$!
sleep 5  # let start-up and the first full redraw pass before measuring
kill -0 "$wayland" 2>/dev/null || { cat "$work/wayland.err" >&2; exit 1; }

cpu0=$(cpu_ns $x11) sw0=$(switches $x11) wcpu0=$(cpu_ns $wayland) wsw0=$(switches $wayland)
sleep "$seconds"
cpu1=$(cpu_ns $x11) sw1=$(switches $x11) wcpu1=$(cpu_ns $wayland) wsw1=$(switches $wayland)
report() {  # name cpu-ns switches pid
  awk -v n="$1" -v c="$2" -v w="$3" -v s="$seconds" -v h="$(awk '/VmHWM/ {print $2}' /proc/"$4"/status)" \
    'BEGIN { printf "%-8s cpu s/min %.4f  context switches/s %.2f  peak memory %.2f MiB\n",
             n, c / 1e9 * 60 / s, w / s, h / 1024 }'
}
report x11 $((cpu1 - cpu0)) $((sw1 - sw0)) $x11
report wayland $((wcpu1 - wcpu0)) $((wsw1 - wsw0)) $wayland
