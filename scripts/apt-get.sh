#!/usr/bin/env bash
# apt-get with its arguments, as root (through sudo when needed), waiting for another user of
# the package manager (an install in another shell, the system's own updates) to let go of its
# lock instead of failing at once: up to APT_LOCK_WAIT seconds (default 600) in all.
set -euo pipefail
wait_for=${APT_LOCK_WAIT:-600}
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
locked="Could not get lock|Unable to lock|Unable to acquire the dpkg frontend lock"
deadline=$((SECONDS + wait_for))
said=
while :; do
  left=$((deadline - SECONDS))
  ((left > 0)) || left=0
  # apt-get waits for the package database's lock by itself (DPkg::Lock::Timeout); an update
  # refuses at once on the package lists' lock, so a refusal on a lock is tried again.
  status=0
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout="$left" "$@" 2>"$errors" || status=$?
  # A refusal on the lock is said once, as the wait; any other error as apt-get gave it.
  if ((status == 0)) || ! grep -qE "$locked" "$errors"; then
    cat "$errors" >&2
    exit "$status"
  fi
  if ((SECONDS >= deadline)); then
    cat "$errors" >&2
    echo "$0: the package manager's lock is still held after $wait_for seconds (APT_LOCK_WAIT)" >&2
    exit "$status"
  fi
  [ -n "$said" ] || echo "$0: another program holds the package manager's lock; waiting up to $wait_for seconds" >&2
  said=1
  left=$((deadline - SECONDS))
  sleep $((left < 1 ? 1 : left < 5 ? left : 5))
done
