#!/usr/bin/env bash
# Runs one fuzz target for a few seconds, as a test: it fails when the target crashes, leaks or
# trips a sanitizer. Arguments: the target, the seconds, then libFuzzer flags and seed folders.
# What the run finds goes into a fresh folder, so the committed seeds stay as they are; an input
# that crashed is kept in the working folder (crash-*).
set -euo pipefail
target=$1
seconds=$2
shift 2
flags=()
seeds=()
for argument in "$@"; do
  case "$argument" in
    -*) flags+=("$argument") ;;
    *) seeds+=("$argument") ;;
  esac
done
found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT
"$target" -max_total_time="$seconds" "${flags[@]}" "$found" "${seeds[@]}"
