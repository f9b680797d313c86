#!/usr/bin/env bash
# Whole-process figures of pmshell with the panel on a real X server (Xvfb) and the real machine,
# quiet: CPU seconds per minute, peak resident memory and context switches per second, then each
# thread's CPU microseconds and context switches per second.
#   bench/process/measure-pmshell.sh [build-dir] [seconds] [mail]
# With "mail", the library runs from a scratch folder that is drive C:, watching a mailbox there
# that already holds mail, so the mail notice's animation loops all the time.
source "$(dirname "$0")/process-figures.sh"
source "$(dirname "$0")/built-pmshell.sh"
mode=${3:-quiet}

scratch_desktop

library=$bin
if [[ $mode == mail ]]; then
  library=$work/lib
  mkdir -p "$library"
  cp "$bin/wplumars.dll" "$bin/wplumars.flm" "$library/"
  echo "c = $work" >"$PMSHELL_HOME/drives"
  head -c 5000 /dev/zero >"$work/inbox"
  # The settings record: clock, seconds and mail watch on, no delay, a loop without end,
  # nothing seen yet, the mailbox c:\inbox.
  { printf 'qxt\0\3\0\0\0\0\0\x24\x02\0\0\x13\0\0\0'; head -c 16 /dev/zero
    printf 'c:\\inbox'; head -c 248 /dev/zero; head -c 256 /dev/zero; } >"$library/wplumars.cfg"
fi
(cd "$library" && "$bin/setclass" -r >/dev/null)
"$bin/pmshell" >/dev/null 2>&1 &
shell=$!
sleep 5  # let start-up and the first full redraw pass before measuring

threads $shell >"$work/threads0"
sleep "$seconds"
threads $shell >"$work/threads1"
cpu0=$(sum_column 3 "$work/threads0"); sw0=$(sum_column 4 "$work/threads0")
cpu1=$(sum_column 3 "$work/threads1"); sw1=$(sum_column 4 "$work/threads1")
hwm=$(awk '/VmHWM/ {print $2}' "/proc/$shell/status")

awk -v c=$((cpu1 - cpu0)) -v s="$seconds" -v w=$((sw1 - sw0)) -v h="$hwm" 'BEGIN {
  printf "cpu seconds per minute: %.4f\n", c / 1e9 * 60 / s
  printf "peak resident memory:   %.2f MiB\n", h / 1024
  printf "context switches/s:     %.2f\n", w / s
}'
thread_rows 1 "$seconds" "$work/threads0" "$work/threads1" >"$work/thread-rows"
print_threads "$work/thread-rows" 1
