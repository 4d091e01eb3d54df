#!/bin/sh
# VALIDCOMMAND for Mystic: Mystic writes its user record before a door and reads it again
# after, and no program outside it is known to change a user. So this leaves the upgrade
# for Mystic to apply itself: one file for the caller in FOLDER (say, the node's temp
# folder), which a script of the sysop's, run by the menu command after the door, reads
# and applies (MPL: usersec, putthisuser).
#   VALIDCOMMAND ./mystic-validate.sh FOLDER
# The file is FOLDER/ringstay-USER.txt (USER the caller's record number), written whole:
#   user=USER
#   security=LEVEL
#   flags=A B C D   (the four flag sets, eight binary digits each, bit 7 first)
set -eu
folder=${1:?usage: mystic-validate.sh FOLDER}
user=${RINGSTAY_USER_RECORD:?not run by ringstay: RINGSTAY_USER_RECORD is not set}
file="$folder/ringstay-$user.txt"
# Written beside its name and renamed, so Mystic's script never reads half a file.
partial=$(mktemp "$folder/.ringstay-$user.XXXXXX")
printf 'user=%s\nsecurity=%s\nflags=%s\n' "$user" "${RINGSTAY_SECURITY:?}" "${RINGSTAY_FLAGS:?}" \
  > "$partial"
chmod 644 "$partial"
mv -f "$partial" "$file"
echo "upgrade for Mystic user $user left in $file"
