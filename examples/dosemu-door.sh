#!/bin/sh
# Runs Ringstay for a DOS BBS (RemoteAccess, ProBoard, EleBBS) under dosemu2, from the
# BBS's door batch:  unix /path/dosemu-door.sh /bbs/node1 /bbs/node1/rg.cfg
# dosemu2's unix command gives the batch no exit code but 0 or one fixed other value, so
# this also leaves the code in the node folder as a file the batch can test for:
# RINGSTAY.0 after a validation, RINGSTAY.2 after a failed one, and so on (ringstay
# --help lists the codes). The upgrade itself reaches the BBS in EXITINFO.BBS.
#   dosemu-door.sh NODEFOLDER [CONFIG]
# CONFIG defaults to NODEFOLDER/rg.cfg; it should name its files as absolute paths, or
# relative to NODEFOLDER, where ringstay runs.
set -u
node=${1:?usage: dosemu-door.sh NODEFOLDER [CONFIG]}
config=${2:-rg.cfg}
cd "$node" || exit 1
rm -f RINGSTAY.*
"${RINGSTAY:-ringstay}" "$config"
code=$?
# Written whole before the batch can look: a new name appears only when complete.
echo "$code" > RINGSTAY.tmp && mv -f RINGSTAY.tmp "RINGSTAY.$code"
exit "$code"
