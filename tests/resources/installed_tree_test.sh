#!/usr/bin/env bash
# Installs the build into a temporary prefix with `cmake --install` and checks the result: every
# file in its XDG place and nothing else, icons of the sizes their folders name, the desktop
# entry and the AppStream metadata accepted by their validators, the metadata's newest release
# equal to the project's version.
# Usage: installed_tree_test.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$1 id=$2 version=$3
source "$(dirname "$0")/../../scripts/lib/install_layout.sh"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

# The program looks for its bark beside itself, in ../share/yippYippCPU/sounds.
if [ ! -f "$prefix/bin/../share/yippYippCPU/sounds/bark-pixel.wav" ]; then
  echo "FAIL: the bark is not where the installed program looks for it"
  exit 1
fi
yipp_check_installed_tree "$prefix" "$id" "$version"
echo "The installed tree is complete and valid."
