#!/usr/bin/env bash
# pmshell beside wmclock, the lightest 64 x 64 clock dockapp, on one Xvfb and the real machine,
# quiet: both run at once, so that every window of time is the same for both. Prints for each
# window and each program the CPU seconds per minute and the context switches per second, the
# ratio of the CPU figures, then the minimum and median of each, and peak resident memory and
# proportional memory (PSS) at the end, beside those of library_floor, which draws like the panel
# with the same libraries and none of our code. For pmshell also each thread's CPU microseconds per
# second and context switches per second, per window and their median (threads by name: pmshell
# the main thread, "tid N" the threads of the platform, pmshell-x11 the display thread). Runs
# once as the calling user and, when that is root, once more as an ordinary user (nobody), since
# the scheduling calls that root may make cost differently from those an ordinary user is refused.
#   bench/process/compare-wmclock.sh [build-dir] [seconds-per-window] [windows] [syscalls]
# With "syscalls", one more window traces pmshell's system calls (strace -f -c) and prints the
# calls and failed calls per second of each; the tracing slows every call, so it comes after the
# other figures and does not touch them.
# Needs wmclock: tools/install-deps --bench (and strace for "syscalls").
set -euo pipefail
source "$(dirname "$0")/process-figures.sh"
cd "$(dirname "$0")/../.."
build=${1:-build}
window=${2:-30}
windows=${3:-5}
syscalls=${4:-}
bin=$PWD/$build/bin
[[ -x $bin/pmshell && -f $bin/wplumars.dll ]] || { echo "$0: build first: $bin has no pmshell" >&2; exit 1; }
command -v wmclock >/dev/null || { echo "$0: wmclock is missing: run tools/install-deps --bench" >&2; exit 1; }
[[ -z $syscalls || $syscalls == syscalls ]] || { echo "$0: the 4th argument is \"syscalls\" or nothing" >&2; exit 2; }
[[ -z $syscalls ]] || command -v strace >/dev/null || { echo "$0: strace is missing" >&2; exit 1; }

scratch_work
chmod 755 "$work"

# The programs run from a copy that any user can read, so that an ordinary user can run them.
mkdir -p "$work/bin"
cp "$bin/pmshell" "$bin/setclass" "$bin/wplumars.dll" "$bin"/libpmhost*.so* "$work/bin/"
for data in wplumars.hlp wplumars.flm library_floor; do
  [[ -f $bin/$data ]] && cp "$bin/$data" "$work/bin/"
done
chmod -R a+rX "$work/bin"

start_xvfb -ac
pids+=("$xvfb")

# One more window with strace counting pmshell's system calls: calls and failures per second.
trace_syscalls() {
  local pid=$1 out=$2
  timeout -s INT "$window" strace -f -c -q -p "$pid" -o "$out" >/dev/null 2>&1 || true
  echo "pmshell system calls over one $window s window under strace (calls/s, failed/s)"
  awk -v d="$window" '
    /^-/ || /% time/ || /total$/ || NF < 5 { next }
    { name = $NF; calls = $4; errors = (NF == 6) ? $5 : 0
      printf "  %-20s %8.2f %8.2f\n", name, calls / d, errors / d }' "$out"
}

# as USER|"" : runs both programs, measures, prints.
measure() {
  local user=$1 run=() label
  label=${user:-$(id -un)}
  local home=$work/home-$label
  mkdir -p "$home/pmshell" "$work/lib-$label"
  cp "$work/bin"/* "$work/lib-$label/"
  if [[ -n $user ]]; then
    chown -R "$user" "$home" "$work/lib-$label"
    run=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
  fi
  local env=(env HOME="$home" PMSHELL_HOME="$home/pmshell" DISPLAY="$display"
             LD_LIBRARY_PATH="$work/lib-$label")
  (cd "$work/lib-$label" && "${run[@]}" "${env[@]}" ./setclass -r >/dev/null)
  "${run[@]}" "${env[@]}" "$work/lib-$label/pmshell" >/dev/null 2>&1 &
  local shell=$!
  pids+=("$shell")
  "${run[@]}" "${env[@]}" wmclock >/dev/null 2>&1 &
  local clock=$!
  pids+=("$clock")
  sleep 5  # start-up and the first full redraw pass before measuring

  echo "== as $label: $windows windows of $window s"
  printf '%-8s %14s %14s %8s %12s %12s\n' window "pmshell cpu/m" "wmclock cpu/m" ratio "pmshell cs/s" "wmclock cs/s"
  local rows=$work/rows-$label threadRows=$work/thread-rows-$label
  : >"$rows"
  : >"$threadRows"
  for i in $(seq "$windows"); do
    local c0 w0 s0 t0
    # pmshell's totals come from the same reading as its thread rows, so that they add up.
    threads "$shell" >"$work/threads0"
    w0=$(cpu_ns "$clock"); t0=$(switches "$clock")
    sleep "$window"
    local c1 w1 s1 t1
    w1=$(cpu_ns "$clock"); t1=$(switches "$clock")
    threads "$shell" >"$work/threads1"
    c0=$(sum_column 3 "$work/threads0"); s0=$(sum_column 4 "$work/threads0")
    c1=$(sum_column 3 "$work/threads1"); s1=$(sum_column 4 "$work/threads1")
    thread_rows "$i" "$window" "$work/threads0" "$work/threads1" >>"$threadRows"
    awk -v i="$i" -v c=$((c1 - c0)) -v w=$((w1 - w0)) -v s=$((s1 - s0)) -v t=$((t1 - t0)) \
        -v d="$window" 'BEGIN {
      pc = c / 1e9 * 60 / d; wc = w / 1e9 * 60 / d
      printf "%-8s %14.4f %14.4f %8.2f %12.2f %12.2f\n", i, pc, wc, (wc > 0 ? pc / wc : 0), s / d, t / d
    }' | tee -a "$rows"
  done
  local names=("pmshell cpu/m" "wmclock cpu/m" "ratio" "pmshell cs/s" "wmclock cs/s")
  for col in 2 3 4 5 6; do
    printf '%-14s min %.4f  median %.4f\n' "${names[col - 2]}" \
      "$(awk -v c=$col '{print $c}' "$rows" | minimum)" "$(awk -v c=$col '{print $c}' "$rows" | median)"
  done
  print_threads "$threadRows" "$windows"
  for p in "$shell" "$clock"; do
    local name hwm pss
    name=$(cat /proc/"$p"/comm)
    hwm=$(awk '/VmHWM/ {print $2}' /proc/"$p"/status)
    pss=$(awk '/^Pss:/ {print $2}' /proc/"$p"/smaps_rollup)
    awk -v n="$name" -v h="$hwm" -v p="$pss" 'BEGIN {
      printf "%-8s peak resident %.2f MiB, PSS %.2f MiB\n", n, h / 1024, p / 1024
    }'
  done
  # What the libraries cost by themselves (bench/process/library_floor), for comparison.
  if [[ -x $work/lib-$label/library_floor ]]; then
    "${run[@]}" "${env[@]}" "$work/lib-$label/library_floor" 3
  fi
  [[ -z $syscalls ]] || trace_syscalls "$shell" "$work/strace-$label"
  kill "$shell" "$clock" 2>/dev/null || true
  wait "$shell" "$clock" 2>/dev/null || true
}

measure ""
if [[ $(id -u) -eq 0 ]] && id nobody >/dev/null 2>&1; then
  measure nobody
fi
