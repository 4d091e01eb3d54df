#!/bin/sh
# VALIDCOMMAND for ENiGMA½: puts the validated caller in a group of the BBS's (which its
# menus and areas grant access by) with oputil.js, since ENiGMA reads nothing back from
# a door.
#   VALIDCOMMAND ./enigma-validate.sh GROUP [ENIGMA_DIR]
# ENIGMA_DIR is the BBS's folder, where oputil.js is (default: oputil.js on PATH).
# Stock ENiGMA writes "NOPE" for the password in DOOR.SYS, which a call-back refuses:
# verify ENiGMA's callers by text message (VERIFYBY TEXT, DEVICE STDIO or DOOR32), which
# asks no password.
set -eu
group=${1:?usage: enigma-validate.sh GROUP [ENIGMA_DIR]}
name=${RINGSTAY_NAME:?not run by ringstay: RINGSTAY_NAME is not set}
oputil=oputil.js
if [ $# -ge 2 ]; then
  cd "$2"
  oputil=./oputil.js
fi
# The name is one argument, whatever it holds: no shell ever reads it.
exec "${OPUTIL:-$oputil}" user group "$name" "+$group"
