#!/usr/bin/env bash
# pmshell's memory beside the floor of its libraries: library_floor (bench/process) draws like the
# panel with none of our code. Both run quiet on one Xvfb and the real machine; prints the peak
# resident memory and PSS of each, then pmshell's resident memory by mapping (kB), so that what is
# the libraries' and what is ours can be told apart.
#   bench/process/memory-floor.sh [build-dir] [seconds]
source "$(dirname "$0")/process-figures.sh"
source "$(dirname "$0")/built-pmshell.sh"
[[ -x $bin/library_floor ]] || { echo "build first: $bin has no library_floor" >&2; exit 1; }

scratch_desktop

floor=$("$bin/library_floor" "$seconds")
echo "$floor"

(cd "$bin" && ./setclass -r >/dev/null)
"$bin/pmshell" >/dev/null 2>&1 &
shell=$!
sleep $((5 + seconds))  # start-up and the first full redraw, then as long as the floor ran
awk -v h="$(awk '/VmHWM/ {print $2}' /proc/$shell/status)" \
    -v p="$(awk '/^Pss:/ {print $2}' /proc/$shell/smaps_rollup)" \
    -v f="$(sed -E 's/.*peak resident ([0-9.]+) MiB.*/\1/' <<<"$floor")" 'BEGIN {
  printf "pmshell:       peak resident %.2f MiB, PSS %.2f MiB\n", h / 1024, p / 1024
  printf "pmshell above the floor: %.2f MiB of peak\n", h / 1024 - f
}'
grep -E '^(RssAnon|RssFile|RssShmem)' /proc/$shell/status
echo "resident and proportional kB by mapping:"
awk '/^[0-9a-f]+-[0-9a-f]+ / {name = $6; if (name == "") name = "[anon]"; sub(/.*\//, "", name)}
     /^Rss:/ {rss[name] += $2} /^Pss:/ {pss[name] += $2}
     END {for (n in rss) if (rss[n] > 0) printf "%6d %6d  %s\n", rss[n], pss[n], n}' \
  /proc/$shell/smaps | sort -rn
