# Sourced by the whole-process scripts: CPU time and context switches of a process and of each
# of its threads, read from /proc, and the small statistics that their reports use.

# Starts an Xvfb on a free-looking display number with any extra arguments given, waits until it
# answers, and sets `display` to its name and `xvfb` to its process id.
start_xvfb() {
  display=:$((90 + RANDOM % 400))
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp "$@" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
}

# A scratch folder ($work) with a home for the shell ($PMSHELL_HOME) and an Xvfb as DISPLAY; all
# go when the script ends, with the shell ($shell) if one was started.
scratch_desktop() {
  work=$(mktemp -d)
  trap 'kill ${shell:-} ${xvfb:-} 2>/dev/null || true; rm -rf "$work"' EXIT
  export PMSHELL_HOME=$work/home
  mkdir -p "$PMSHELL_HOME"
  start_xvfb
  export DISPLAY=$display
}

# A scratch folder ($work) for scripts that start several processes: each one whose id is added
# to `pids` is killed, and the folder removed, when the script ends.
scratch_work() {
  work=$(mktemp -d)
  pids=()
  trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"' EXIT
}

# Run time in nanoseconds summed over all threads (finer than the tick counts of /proc/PID/stat).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{n += $1} END {printf "%d", n}'; }
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}'; }
# One line per thread: tid, name, run time in nanoseconds, context switches (tab-separated).
# A thread that ends while it is read is left out; one that has the main thread's name but is
# not the main thread is told apart by its id.
threads() {
  local t name ns cs main
  main=$(cat /proc/"$1"/comm)
  for t in /proc/"$1"/task/*; do
    name=$(cat "$t/comm" 2>/dev/null) || continue
    [[ ${t##*/} == "$1" || $name != "$main" ]] || name=$name/${t##*/}
    ns=$(awk '{print $1}' "$t/schedstat" 2>/dev/null) || continue
    cs=$(awk '/ctxt_switches/ {n += $2} END {print n}' "$t/status" 2>/dev/null) || continue
    printf '%s\t%s\t%s\t%s\n' "${t##*/}" "$name" "$ns" "$cs"
  done
}
sum_column() { awk -F'\t' -v c="$1" '{n += $c} END {printf "%d", n}' "$2"; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
minimum() { sort -g | head -n 1; }

# window, thread name, CPU us/s, cs/s for each thread from two readings of `threads` over
# a window of `seconds`; threads of one name are added up.
thread_rows() {  # window seconds before after
  awk -F'\t' -v i="$1" -v d="$2" '
    NR == FNR { ns[$1] = $3; cs[$1] = $4; next }
    { if (!($2 in seen)) { seen[$2] = 1; order[++n] = $2 }
      cpu[$2] += ($3 - ns[$1]) / 1e3 / d; sw[$2] += ($4 - cs[$1]) / d }
    END { for (k = 1; k <= n; k++) printf "%s\t%s\t%.1f\t%.2f\n", i, order[k], cpu[order[k]], sw[order[k]] }
  ' "$3" "$4"
}

# The per-thread rows as a table: a row per thread, a column per window, then the median.
print_threads() {  # rows windows
  echo "pmshell per thread: CPU us/s (context switches/s)"
  awk -F'\t' -v windows="$2" '
    function median(list, count,   a, i, j, t) {
      for (i = 1; i <= count; i++) a[i] = list[i]
      for (i = 2; i <= count; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return count % 2 ? a[(count + 1) / 2] : (a[count / 2] + a[count / 2 + 1]) / 2
    }
    { if (!($2 in seen)) { seen[$2] = 1; order[++n] = $2 }
      cpu[$2, $1] = $3; sw[$2, $1] = $4 }
    END {
      printf "%-14s", "thread"
      for (w = 1; w <= windows; w++) printf " %16s", "window " w
      printf " %16s\n", "median"
      for (k = 1; k <= n; k++) {
        name = order[k]
        printf "%-14s", name
        for (w = 1; w <= windows; w++) {
          # A thread missing from a window (started or ended) counts as idle there.
          c[w] = ((name, w) in cpu) ? cpu[name, w] : 0; s[w] = ((name, w) in sw) ? sw[name, w] : 0
          printf " %16s", sprintf("%.1f (%.2f)", c[w], s[w])
        }
        printf " %16s\n", sprintf("%.1f (%.2f)", median(c, windows), median(s, windows))
      }
    }' "$1"
}

