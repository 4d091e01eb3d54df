#!/bin/sh
# TEXTCOMMAND for an HTTP SMS service, with curl: posts the message the door gives on
# standard input, as a form (to=NUMBER, text=MESSAGE), with the service's key in a
# header. Adapt the settings below to the service's API.
#   TEXTCOMMAND ./http-text.sh KEYFILE URL {number}
# KEYFILE holds the key on its first line; make it readable by the BBS's user alone
# (chmod 600). The key is never on a command line, where ps would show it: curl reads it
# from a configuration on a pipe (so never put it in the URL, which is on curl's command
# line). The number may also come in RINGSTAY_NUMBER, as the door sets it. Any answer but
# 2xx, or no answer within 20 seconds, fails (status 1).
set -u
AUTH_HEADER='Authorization: Bearer'   # the key follows it
TO_FIELD=to
TEXT_FIELD=text

fail() {
  echo "http-text.sh: $*" >&2
  exit 1
}

[ $# -ge 2 ] || fail "usage: http-text.sh KEYFILE URL [NUMBER]"
keyfile=$1
url=$2
number=${3:-${RINGSTAY_NUMBER:-}}
case $number in
  '') fail "no number: give it as the third argument or in RINGSTAY_NUMBER" ;;
  +*[!0-9]* | +) fail "$number is not a number in international form (+ and digits)" ;;
  +*) ;;
  *) fail "$number is not a number in international form (+ and digits)" ;;
esac
[ -r "$keyfile" ] || fail "cannot read the key file $keyfile"
command -v curl >/dev/null || fail "curl is not installed"
key=
IFS= read -r key < "$keyfile" || true
key=${key%"$(printf '\r')"}
case $key in
  '') fail "the key file $keyfile holds no key on its first line" ;;
  *[!!-~]* | *\"* | *\\*) fail "the key in $keyfile holds a blank, a quote or a backslash" ;;
esac

# The whole message, so that an empty one is refused and the line end is not sent.
message=$(cat) || fail "cannot read the message from standard input"
[ -n "$message" ] || fail "the message on standard input is empty"

# Neither the key nor the message is ever on a command line: curl reads the configuration
# with the key from a pipe on descriptor 3, and the message from a pipe on its standard
# input (--data-urlencode NAME@-); printf is the shell's own.
if ! answer=$(printf 'header = "%s %s"\n' "$AUTH_HEADER" "$key" | {
                exec 3<&0
                printf '%s' "$message" |
                  curl -q --silent --show-error --max-time 20 --config /dev/fd/3 \
                    --data-urlencode "$TO_FIELD=$number" --data-urlencode "$TEXT_FIELD@-" \
                    --write-out '\n%{http_code}' "$url" 2>&1
              }); then
  printf '%s\n' "$answer" >&2
  fail "no answer from $url"
fi
status=${answer##*"
"}
case $status in
  2[0-9][0-9]) echo "handed to $url for $number (HTTP $status)" ;;
  *)
    printf '%s\n' "${answer%"
$status"}" >&2
    fail "$url answered HTTP $status: the message to $number was not taken"
    ;;
esac
