#!/usr/bin/env bash
# A CUPS server of the print tests' own, with a PDF queue whose files land in a folder of
# the run:
#   cups-for-tests.sh start FOLDER   starts it and writes FOLDER/env
#   cups-for-tests.sh stop FOLDER    stops it and removes what start added
# cupsd runs as root on a configuration, a socket (no network port) and folders of its
# own in FOLDER (FileDevice on, so that tests may add queues printing to file:/dev/null),
# with the queue "PDF" (cups-pdf, whose PPD gives no hardware margins) as its default;
# cups-pdf's settings for a device name made from FOLDER send its files and its log to
# FOLDER. The machine's own server is never asked or changed, and runs from other
# folders (other clones, side by side) share nothing with this one.
# FOLDER/env holds the lines the tests read: CUPS_SERVER (the socket), ORVELLE_CUPS_QUEUE,
# ORVELLE_CUPS_OUT, ORVELLE_CUPS_DEVICE and ORVELLE_CUPS_PPD (cups-pdf's device and PPD,
# for more queues printing into FOLDER/out); without a server of its own it says
# ORVELLE_CUPS=absent.
# Exits 0 in every case: the tests decide whether a missing server is a failure.
set -uo pipefail

action=${1:?start or stop}
folder=${2:?folder}
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
env_file=$folder/env

# cups-pdf reads its settings from /etc/cups/cups-pdf-NAME.conf for the device
# cups-pdf:/NAME; the name is this folder's, so that runs side by side keep apart.
device=orvelle-$(printf '%s' "$folder" | md5sum | cut -c1-12)
device_conf=/etc/cups/cups-pdf-$device.conf

stop() {
  if [ -f "$folder/cupsd.pid" ]; then
    kill "$(cat "$folder/cupsd.pid")" 2>/dev/null
    rm -f "$folder/cupsd.pid"
  fi
  if [ -f "$folder/socket-folder" ]; then
    rm -rf "$(cat "$folder/socket-folder")"
    rm -f "$folder/socket-folder"
  fi
  rm -f "$device_conf" "$env_file"
}

absent() {
  echo "ORVELLE_CUPS=absent" >"$env_file"
  echo "cups-for-tests: $1; the print tests that need CUPS skip" >&2
  exit 0
}

# Waits until the server at $CUPS_SERVER answers, for at most about 20 seconds.
answers() {
  for _ in $(seq 1 100); do
    [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ] && return 0
    sleep 0.2
  done
  return 1
}

start_private() {
  [ "$(id -u)" = 0 ] && command -v cupsd >/dev/null || return 1
  rm -rf "$folder/etc" "$folder/spool" "$folder/cache" "$folder/state" "$folder/tmp" "$folder/log" "$folder/out"
  mkdir -p "$folder"/{etc,spool,cache,state,tmp,log,out}
  # A socket's path has room for 107 bytes; a deep build folder gets one in /tmp.
  local socket=$folder/cups.sock
  if [ ${#socket} -gt 100 ]; then
    socket=$(mktemp -d /tmp/orvelle-cups.XXXXXX)/cups.sock
    dirname "$socket" >"$folder/socket-folder"
  fi
  # The filters run as lp and pass through the folder.
  chmod 755 "$folder"
  chmod 1777 "$folder/tmp"
  cat >"$folder/etc/cupsd.conf" <<EOF
Listen $socket
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cat >"$folder/etc/cups-files.conf" <<EOF
ServerRoot $folder/etc
RequestRoot $folder/spool
CacheDir $folder/cache
StateDir $folder/state
TempDir $folder/tmp
AccessLog $folder/log/access_log
ErrorLog $folder/log/error_log
PageLog $folder/log/page_log
Printcap $folder/state/printcap
ServerKeychain $folder/etc/ssl
CreateSelfSignedCerts no
FileDevice Yes
EOF
  export CUPS_SERVER=$socket
  setsid cupsd -f -c "$folder/etc/cupsd.conf" -s "$folder/etc/cups-files.conf" \
    >"$folder/log/cupsd.out" 2>&1 </dev/null &
  echo $! >"$folder/cupsd.pid"
  if answers; then return 0; fi
  stop
  unset CUPS_SERVER
  return 1
}

case $action in
  stop)
    stop
    exit 0
    ;;
  start) ;;
  *)
    echo "usage: $0 start|stop FOLDER" >&2
    exit 2
    ;;
esac

stop  # what an interrupted run left
command -v lpadmin >/dev/null && [ -x /usr/lib/cups/backend/cups-pdf ] || absent "no CUPS or no cups-pdf"
queue=PDF
# The tests add, pause and refuse queues: never on the machine's own server.
[ "$(id -u)" = 0 ] || absent "not root: cupsd and cups-pdf need root to run on a folder of their own"
start_private || absent "no CUPS server of the tests' own could be started"
server=$CUPS_SERVER

mkdir -p "$folder/out" "$folder/cups-pdf-spool"
cat >"$device_conf" <<EOF
Out $folder/out
AnonDirName $folder/out
Spool $folder/cups-pdf-spool
Log $folder/log
Label 2
Grp root
EOF
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
if ! lpadmin -p "$queue" -E -v "cups-pdf:/$device" -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null &&
  ! lpadmin -p "$queue" -E -v "cups-pdf:/$device" -P "$ppd" 2>/dev/null; then
  stop
  absent "the PDF queue could not be added"
fi
lpadmin -d "$queue" 2>/dev/null
{
  echo "CUPS_SERVER=$server"
  echo "ORVELLE_CUPS_QUEUE=$queue"
  echo "ORVELLE_CUPS_OUT=$folder/out"
  echo "ORVELLE_CUPS_DEVICE=cups-pdf:/$device"
  echo "ORVELLE_CUPS_PPD=$ppd"
} >"$env_file"
exit 0
