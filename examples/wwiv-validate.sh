#!/bin/sh
# VALIDCOMMAND for WWIV 5: gives the validated caller one of the BBS's auto-validation
# presets (wwivconfig's list; 1 is the first) with wwivutil, since WWIV reads no drop file
# back but its own user base, which it reads again after the door.
#   VALIDCOMMAND ./wwiv-validate.sh PRESET [BBSDIR]
# PRESET is the preset's number; BBSDIR the BBS's folder (default: wwivutil's own).
# Stock WWIV writes "X" for the password in DOOR.SYS, which a call-back refuses: verify
# WWIV's callers by text message (VERIFYBY TEXT, DEVICE STDIO), which asks no password.
set -eu
preset=${1:?usage: wwiv-validate.sh PRESET [BBSDIR]}
user=${RINGSTAY_USER_RECORD:?not run by ringstay: RINGSTAY_USER_RECORD is not set}
case $preset in '' | *[!0-9]*) echo "wwiv-validate.sh: PRESET must be a number" >&2; exit 2 ;; esac
if [ $# -ge 2 ]; then
  exec "${WWIVUTIL:-wwivutil}" --bbsdir="$2" users asv --user="$user" --asv="$preset"
fi
exec "${WWIVUTIL:-wwivutil}" users asv --user="$user" --asv="$preset"
