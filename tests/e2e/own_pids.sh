# Sourced first by the end-to-end tests that want the machine to themselves: re-runs the calling
# script in a process namespace and a session bus of its own, so the app sees only the test's
# processes and whatever else keeps the machine busy can neither bark first nor hide a bark.
# Skips (77) without root or without the tools; its arguments are more tools the script needs.
e2e_in_own_pids() {
  [ -z "${YIPP_E2E_OWN_PIDS:-}" ] || return 0
  local tool
  for tool in unshare dbus-run-session "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  [ "$(id -u)" = 0 ] || { echo "SKIP: needs root for a process namespace"; exit 77; }
  exec unshare --pid --fork --mount-proc \
    dbus-run-session -- env YIPP_E2E_OWN_PIDS=1 YIPP_E2E_SESSION=1 bash "$0"
}
