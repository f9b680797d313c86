#!/usr/bin/env bash
# A whole pmshell watching an IMAP mailbox beside a quiet one, in the same run: both on the real
# machine, each on an Xvfb of its own, measured over the same window of time. The mailbox is on
# a dovecot that the script starts on 127.0.0.1 (imaps, a CA and server certificate of its own,
# the login from a netrc file) and holds no unseen mail, so no notice starts: what the IMAP
# pmshell spends beyond the quiet one is its watcher. Prints the CPU seconds per minute of each,
# their difference, how many looks the server answered and how many logins it saw, each thread
# of the IMAP pmshell, and the load average.
#   bench/process/measure-imap.sh [build-dir] [seconds]     (default 600 s)
# Needs dovecot-imapd and openssl (tools/install-deps --tests).
source "$(dirname "$0")/process-figures.sh"
source "$(dirname "$0")/built-pmshell.sh"
seconds=${2:-600}
[[ -x /usr/sbin/dovecot ]] || { echo "$0: dovecot is missing: run tools/install-deps --tests" >&2; exit 1; }

scratch_work

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# dovecot as an ordinary process, set up as the tests set it up (tests/mailsource/dovecot_server.h):
# as root, dovecot's own users run its login and mail processes; as anyone else, that user runs all.
start_dovecot() {
  local dir=$work/dovecot user=me
  password=bench-$RANDOM$RANDOM
  mkdir -p "$dir/run" "$dir/mail/$user/Maildir/"{cur,new,tmp}
  (cd "$dir"
   openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=BenchCA
   openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=localhost
   echo "subjectAltName=IP:127.0.0.1,DNS:localhost" >server.cnf
   openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem \
     -days 2 -extfile server.cnf) >/dev/null 2>&1
  echo "$user:{PLAIN}$password" >"$dir/passwd"
  local internal login uid gid
  internal=$(id -un); login=$internal; uid=$(id -u); gid=$(id -g)
  if [[ $uid == 0 ]]; then
    internal=dovecot; login=dovenull; uid=$(id -u dovecot); gid=$(id -g dovecot)
    chown -R "$uid:$gid" "$dir/mail"
    chmod 755 "$work" "$dir"; chmod 644 "$dir/passwd"
  fi
  imaps_port=$(free_port)
  cat >"$dir/dovecot.conf" <<EOF
base_dir = $dir/run
state_dir = $dir/run/state
log_path = $dir/dovecot.log
protocols = imap
listen = 127.0.0.1
default_internal_user = $internal
default_login_user = $login
first_valid_uid = $uid
auth_mechanisms = plain login
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $dir/passwd
}
userdb {
  driver = static
  args = uid=$uid gid=$gid home=$dir/mail/%u
}
mail_location = maildir:~/Maildir
service anvil {
  chroot =
}
ssl = required
ssl_cert = <$dir/server.pem
ssl_key = <$dir/server.key
service imap-login {
  chroot =
  inet_listener imap {
    port = 0
  }
  inet_listener imaps {
    port = $imaps_port
  }
}
EOF
  /usr/sbin/dovecot -F -c "$dir/dovecot.conf" >"$dir/stdout" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$imaps_port") 2>/dev/null && return; sleep 0.1; done
  echo "$0: dovecot did not start:" >&2; cat "$dir/stdout" "$dir/dovecot.log" >&2; exit 1
}

# One pmshell in a folder of its own (its library, settings and home) on an Xvfb of its own; the
# settings record is written when a mailbox is given (clock, seconds and mail watch on, no delay).
# Sets `shell` to its process id.
start_shell() {  # name [mailbox]
  local name=$1 mailbox=${2:-} lib=$work/$1
  mkdir -p "$lib/home"
  cp "$bin/wplumars.dll" "$bin/libwplumars-imap.so" "$bin/wplumars.flm" "$lib/"
  [[ -f $bin/wplumars.hlp ]] && cp "$bin/wplumars.hlp" "$lib/"
  if [[ -n $mailbox ]]; then
    { printf 'qxt\0\3\0\0\0\0\0\x24\x02\0\0\x13\0\0\0'; head -c 16 /dev/zero
      printf '%s' "$mailbox"; head -c $((256 - ${#mailbox})) /dev/zero; head -c 256 /dev/zero
    } >"$lib/wplumars.cfg"
  fi
  start_xvfb
  pids+=("$xvfb")
  (cd "$lib" && PMSHELL_HOME=$lib/home "$bin/setclass" -r >/dev/null)
  PMSHELL_HOME=$lib/home DISPLAY=$display "$bin/pmshell" >/dev/null 2>"$lib/stderr" &
  shell=$!
  pids+=("$shell")
}

start_dovecot
printf 'machine 127.0.0.1 login me password %s\n' "$password" >"$work/netrc"
chmod 600 "$work/netrc"

start_shell quiet
quiet=$shell
mailbox="imaps://me@127.0.0.1:$imaps_port/INBOX"
NETRC=$work/netrc LUMARIS_MAIL_CA=$work/dovecot/ca.pem PMSHELL_TRACE=mail \
  DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus start_shell imap "$mailbox"
imap=$shell

answers() { grep -c 'UIDVALIDITY' "$work/imap/stderr" || true; }
for _ in $(seq 300); do [[ $(answers) -gt 0 ]] && break; sleep 0.1; done
[[ $(answers) -gt 0 ]] || { echo "$0: the IMAP pmshell got no answer:" >&2; cat "$work/imap/stderr" >&2; exit 1; }
sleep 5  # let start-up and the first full redraw pass before measuring

answers0=$(answers)
threads $quiet >"$work/quiet0"; threads $imap >"$work/imap0"
sleep "$seconds"
threads $quiet >"$work/quiet1"; threads $imap >"$work/imap1"
answers1=$(answers)
load=$(cut -d' ' -f1-3 /proc/loadavg)

q=$(( $(sum_column 3 "$work/quiet1") - $(sum_column 3 "$work/quiet0") ))
i=$(( $(sum_column 3 "$work/imap1") - $(sum_column 3 "$work/imap0") ))
echo "$seconds s, load average at the end $load"
awk -v q="$q" -v i="$i" -v s="$seconds" 'BEGIN {
  printf "cpu seconds per minute, quiet pmshell:            %.4f\n", q / 1e9 * 60 / s
  printf "cpu seconds per minute, pmshell watching IMAP:    %.4f\n", i / 1e9 * 60 / s
  printf "difference:                                       %+.4f\n", (i - q) / 1e9 * 60 / s
}'
echo "IMAP looks answered in the window: $((answers1 - answers0)); logins the server saw in all: $(grep -c 'Login: user=<me>' "$work/dovecot/dovecot.log" || true)"
grep -v '^pmshell\[mail\]' "$work/imap/stderr" | head -n 5 || true
thread_rows 1 "$seconds" "$work/imap0" "$work/imap1" >"$work/thread-rows"
print_threads "$work/thread-rows" 1
