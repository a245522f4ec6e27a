# What an install of yippYippCPU puts under its prefix, and the checks an installed tree must
# pass. Sourced by scripts/package and tests/resources/installed_tree_test.sh.

YIPP_ICON_SIZES=(16 32 48 64 128 256)

# The files (no folders) under the prefix, relative to it, sorted.
yipp_expected_files() {
  local id=$1 size
  {
    echo bin/yippYippCPU
    echo "share/applications/$id.desktop"
    echo "share/metainfo/$id.metainfo.xml"
    echo "share/icons/hicolor/scalable/apps/$id.svg"
    for size in "${YIPP_ICON_SIZES[@]}"; do
      echo "share/icons/hicolor/${size}x$size/apps/$id.png"
    done
    echo share/yippYippCPU/sounds/bark-pixel.wav
  } | LC_ALL=C sort
}

# Checks the installed tree under PREFIX for the app ID at VERSION. Prints each fault and
# returns non-zero when there is one.
yipp_check_installed_tree() {
  local prefix=$1 id=$2 version=$3 faults=0 size actual newest
  local found
  found=$(cd "$prefix" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
  if [ "$found" != "$(yipp_expected_files "$id")" ]; then
    echo "FAIL: the installed files differ from the expected ones (< expected, > installed):"
    diff <(yipp_expected_files "$id") <(printf '%s\n' "$found") | grep '^[<>]'
    faults=$((faults + 1))
  fi

  if [ ! -x "$prefix/bin/yippYippCPU" ]; then
    echo "FAIL: bin/yippYippCPU is not executable"
    faults=$((faults + 1))
  fi

  # A hicolor icon must have the size its folder names.
  for size in "${YIPP_ICON_SIZES[@]}"; do
    actual=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png" 2>&1)
    if [ "$actual" != "${size}x$size" ]; then
      echo "FAIL: the ${size}x$size icon is $actual"
      faults=$((faults + 1))
    fi
  done

  if ! desktop-file-validate "$prefix/share/applications/$id.desktop"; then
    echo "FAIL: desktop-file-validate rejects $id.desktop"
    faults=$((faults + 1))
  fi
  if ! appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"; then
    echo "FAIL: appstreamcli rejects $id.metainfo.xml"
    faults=$((faults + 1))
  fi
  # The tree check also finds the desktop entry that the metadata launches.
  if ! appstreamcli validate-tree --no-net "$prefix"; then
    echo "FAIL: appstreamcli rejects the installed tree"
    faults=$((faults + 1))
  fi

  if ! grep -q "<id>$id</id>" "$prefix/share/metainfo/$id.metainfo.xml"; then
    echo "FAIL: the metadata does not carry the id $id"
    faults=$((faults + 1))
  fi
  newest=$(grep -o '<release version="[^"]*"' "$prefix/share/metainfo/$id.metainfo.xml" |
    head -n 1 | cut -d '"' -f 2)
  if [ "$newest" != "$version" ]; then
    echo "FAIL: the newest release in the metadata is '$newest', the project is $version"
    faults=$((faults + 1))
  fi
  [ "$faults" -eq 0 ]
}
