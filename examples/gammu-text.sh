#!/bin/sh
# TEXTCOMMAND for Debian's SMS gateway, gammu-smsd (package gammu-smsd): queues the
# message the door gives on standard input in the gateway's outbox with gammu-smsd-inject.
# The gateway owns the GSM modem and sends the message in its own time; status 0 here
# means queued, not yet delivered.
#   TEXTCOMMAND ./gammu-text.sh {number} [CONFIG]
# CONFIG is the gateway's configuration (default: GAMMU_SMSDRC below). The outbox it
# names must be writable by the user the BBS runs the door as.
# The number may also come in RINGSTAY_NUMBER, as the door sets it.
set -u
GAMMU_SMSDRC=/etc/gammu-smsdrc

fail() {
  echo "gammu-text.sh: $*" >&2
  exit 1
}

number=${1:-${RINGSTAY_NUMBER:-}}
config=${2:-$GAMMU_SMSDRC}
case $number in
  '') fail "no number: give it as the first argument or in RINGSTAY_NUMBER" ;;
  +*[!0-9]* | +) fail "$number is not a number in international form (+ and digits)" ;;
  +*) ;;
  *) fail "$number is not a number in international form (+ and digits)" ;;
esac
[ -r "$config" ] || fail "cannot read the gateway's configuration $config"
command -v gammu-smsd-inject >/dev/null ||
  fail "gammu-smsd-inject is not installed (Debian's package gammu-smsd)"

# The whole message, so that an empty one is refused and a long one is sent as linked
# parts (without -autolen gammu-smsd-inject cuts the text at 160 characters).
message=$(cat) || fail "cannot read the message from standard input"
[ -n "$message" ] || fail "the message on standard input is empty"
length=$(printf '%s' "$message" | wc -c)

# gammu-smsd-inject reports every setting it reads; show that only when it fails.
if ! said=$(printf '%s\n' "$message" |
            gammu-smsd-inject -c "$config" TEXT "$number" -autolen "$length" 2>&1); then
  printf '%s\n' "$said" >&2
  fail "gammu-smsd-inject could not queue the message to $number (configuration $config)"
fi
echo "queued for $number through $config"
