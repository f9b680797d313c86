#!/usr/bin/env bash
# pmshell with the panel on a simulated machine whose file is rewritten 100 times a second, good
# versions and broken ones by turns (a bad value, and every rewrite in place, so the shell may
# read it half written). The shell must keep running, end normally, and at the end show the
# free space of the last good version.
#   bench/process/machine-churn.sh [build-dir] [seconds]
source "$(dirname "$0")/built-pmshell.sh"

work=$(mktemp -d)
trap 'kill $shell 2>/dev/null || true; rm -rf "$work"' EXIT
export PMSHELL_HOME=$work/home PMSHELL_JOURNAL=$work/journal PMSHELL_MACHINE=$work/machine.ini
mkdir -p "$PMSHELL_HOME"
unset DISPLAY

machine() {  # free-bytes-of-c
  printf '[machine]\nboot-drive = c\nmem-avail = %s\nprocessors = 2\ncpu-load = 30\n' "$((400000000 + $1))"
  printf '[drive c]\ndir = /\nfs = HPFS\ntotal = 100000000000\nfree = %s\n' "$1"
}
machine 50000000 >"$PMSHELL_MACHINE"
(cd "$bin" && ./setclass -r >/dev/null)
"$bin/pmshell" --headless --seconds $((seconds + 4)) 2>"$work/stderr" &
shell=$!

# Waits without starting a process: a read from a pipe that nobody writes.
mkfifo "$work/never"
exec 9<>"$work/never"
rewrites=0 broken=0
end=$((SECONDS + seconds))
start_us=${EPOCHREALTIME/./}
while ((SECONDS < end)); do
  if ((rewrites % 10 == 9)); then
    printf '[machine]\nprocessors = many\n' >"$PMSHELL_MACHINE"  # refused: the last good stays
    broken=$((broken + 1))
  else
    machine $((1000000 * (rewrites % 97 + 1))) >"$PMSHELL_MACHINE"
  fi
  rewrites=$((rewrites + 1))
  # Paced to 100 a second from the start, whatever each rewrite took.
  wait_us=$((start_us + rewrites * 10000 - ${EPOCHREALTIME/./}))
  ((wait_us <= 0)) || read -r -t "$(printf '0.%06d' "$wait_us")" -u 9 || true
done
machine 12345678 >"$PMSHELL_MACHINE"  # shown as 12.1
printf '[machine]\nprocessors = 0\n' >"$work/broken" && sleep 1.5 && cp "$work/broken" "$PMSHELL_MACHINE"
status=0
wait $shell || status=$?

echo "rewrites: $rewrites ($broken refused ones), in $seconds s"
echo "pmshell exit status: $status"
echo "refusals reported: $(grep -c 'processors' "$work/stderr" || true)"
last_c=$(grep -c '"12.1"' "$PMSHELL_JOURNAL" || true)
echo "texts \"12.1\" drawn after the last good version: $last_c"
[[ $status -eq 0 && $last_c -gt 0 ]]
