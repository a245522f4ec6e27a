# Shared steps of the tests in third-party tray hosts (xfce4-panel, lxqt-panel, tint2, waybar):
# find where the host drew the dog, click it as a person does, and read what opened from the
# window tree and screenshots. Sourced by the host_*_e2e.sh scripts after lib.sh.

# Skips (exit 77) when a program the host needs is not installed.
host_require() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

# As e2e_in_own_processes, but as an unprivileged user: in a user namespace of its own the test
# is user 1000, mapped to whoever runs it (root in CI), and cannot become root again, as
# compositors that refuse to run as root require.
host_in_own_processes_unprivileged() {
  [ -z "${YIPP_E2E_OWN_PIDS:-}" ] || return 0
  local tool as_user=(--user --map-user=1000 --map-group=1000)
  for tool in unshare dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  unshare "${as_user[@]}" --pid --fork --mount-proc true 2>/dev/null ||
    { echo "SKIP: cannot make a user and process namespace here"; exit 77; }
  rm -rf "$E2E_WORK"
  exec unshare "${as_user[@]}" --pid --fork --mount-proc \
    dbus-run-session -- env YIPP_E2E_OWN_PIDS=1 YIPP_E2E_SESSION=1 bash "$0" "$@"
}

# Programs the private bus starts on demand (xfconfd, say) get the sandboxed home and the
# display too: the bus itself was started before them, with the user's own.
host_share_environment() {
  export XDG_STATE_HOME="$HOME/.local/state" NO_AT_BRIDGE=1 GIO_USE_VFS=local
  mkdir -p "$XDG_STATE_HOME"
  dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME \
    XDG_STATE_HOME XDG_RUNTIME_DIR DISPLAY NO_AT_BRIDGE GIO_USE_VFS ||
    e2e_fail "the private bus did not take the sandboxed environment"
}

# Whether a StatusNotifierWatcher (the host's own) is on the bus.
host_sni_watcher_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.kde.StatusNotifierWatcher | grep -q 'boolean true'
}

# Whether a window of the class $1 is on screen.
host_window_shown() { [ -n "$(xdotool search --onlyvisible --class "$1" 2>/dev/null)" ]; }

# Starts a host program in the background with its output in $E2E_WORK/<name>.log.
host_start() {
  local name=$1
  shift
  "$@" >"$E2E_WORK/$name.log" 2>&1 &
  VD_PIDS+=($!)
}

# A screenshot into the screenshot folder, named after the host and the moment: prints its path.
host_shot() {
  local path="${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/host_${HOST_NAME}_$1.png"
  "${HOST_SCREENSHOT[@]}" "$path" >/dev/null 2>&1 || e2e_fail "no screenshot $path"
  echo "$path"
}
HOST_SCREENSHOT=(import -window root)
# How dark a pixel must be to count as the dog's ink (of the negated grey); a host that gives
# the tray its theme's text colour gets a dog in that colour, a dark grey.
HOST_INK_DARKNESS=${HOST_INK_DARKNESS:-75%}

# The box of the dark pixels that appeared between two screenshots within the crop WxH+X+Y, in
# screen coordinates: "x y width height", or nothing. The dog's ink is dark on a light bar, while
# what the host moves aside to make room for it (grips, spacers) is mid-grey.
host_changed_box() {
  local before=$1 after=$2 crop=$3 crop_x crop_y width height x y
  crop_x=$(cut -d+ -f2 <<<"$crop") crop_y=$(cut -d+ -f3 <<<"$crop")
  read -r width height x y <<<"$(convert \
    \( "$before" "$after" -crop "$crop" +repage -compose difference -composite -colorspace gray -threshold 10% \) \
    \( "$after" -crop "$crop" +repage -colorspace gray -negate -threshold "$HOST_INK_DARKNESS" \) \
    -compose multiply -composite -format '%@' info: 2>/dev/null | tr 'x+' '  ')"
  [ -n "$width" ] && [ "$width" -gt 0 ] && [ "$width" -lt "${crop%%x*}" ] || return 1
  echo "$((crop_x + x)) $((crop_y + y)) $width $height"
}

# Waits until the dog shows in the host's bar (the crop WxH+X+Y of the screen) against the
# screenshot $1 of the bar without it, and sets icon_x, icon_y, icon_width, icon_height to what
# was drawn of the dog's ink and dog_x, dog_y to its middle.
host_wait_for_dog() {
  local empty=$1 crop=$2 shot box
  HOST_BAR_CROP=$crop
  dog_drawn() {
    shot=$(host_shot docked)
    box=$(host_changed_box "$empty" "$shot" "$HOST_BAR_CROP")
    [ -n "$box" ]
  }
  vd_wait_for 30 dog_drawn || e2e_fail "the dog never showed in the host's bar"
  # The frames of napping differ a little; let two of them be drawn before measuring.
  sleep 1.5
  shot=$(host_shot docked)
  box=$(host_changed_box "$empty" "$shot" "$HOST_BAR_CROP") || e2e_fail "the dog left the host's bar"
  read -r icon_x icon_y icon_width icon_height <<<"$box"
  dog_x=$((icon_x + icon_width / 2)) dog_y=$((icon_y + icon_height / 2))
  convert "$shot" -crop "$((icon_width + 16))x$((icon_height + 16))+$((icon_x - 8))+$((icon_y - 8))" \
    +repage -scale 800% "${shot%.png}_zoom.png"
  echo "dog drawn at $icon_x,$icon_y (${icon_width}x${icon_height})"
}

# The width and height of the dark ink within the crop WxH+X+Y of a screenshot.
host_ink_size() {
  convert "$1" -crop "$2" +repage -colorspace gray -negate -threshold "$HOST_INK_DARKNESS" -format '%@\n' info: 2>/dev/null |
    sed 's/^\([0-9]*\)x\([0-9]*\)+.*/\1 \2/'
}

# The sizes of the item's pixmaps, "WxH" one a line.
host_pixmap_sizes() {
  e2e_sni_property "$1" IconPixmap | awk '/struct {/ { getline w; getline h; split(w, a, " "); split(h, b, " "); print a[2] "x" b[2] }'
}

# The dog fills the host's icon size $1: the napping dog with its "z"s is as wide or as tall as
# its image, less a pixel or two of halo. Its frames differ and a busy host redraws late, so the
# largest of several taken over a few seconds counts. The item $2 offers a pixmap of that size,
# so the host need not scale one.
host_check_dog_size() {
  local size=$1 item=$2 try shot width height larger=0
  # The bar's height, 36 pixels wide around the dog: nothing else there is dark.
  local bar_height=${HOST_BAR_CROP#*x}
  local region="36x${bar_height%%+*}+$((dog_x - 18))+${HOST_BAR_CROP##*+}"
  for try in 1 2 3 4 5 6; do
    shot=$(host_shot size)
    read -r width height < <(host_ink_size "$shot" "$region")
    [ "$width" -gt "$larger" ] && larger=$width
    [ "$height" -gt "$larger" ] && larger=$height
    sleep 0.5
  done
  echo "the dog's ink spans up to $larger px"
  [ "$larger" -ge $((size - 3)) ] && [ "$larger" -le "$size" ] ||
    e2e_fail "the dog's ink spans $larger px: it is not drawn at the host's $size px"
  host_pixmap_sizes "$item" | grep -x "${size}x${size}" >/dev/null ||
    e2e_fail "the item offers no ${size}x${size} pixmap: $(host_pixmap_sizes "$item" | tr '\n' ' ')"
}

# Every capture over the nap's first seconds (its frames first go as pictures, then by name
# from the item's own icon folder, which a host may list only once) shows the dog, never a
# "missing icon" picture: some dark ink (6 pixels across at least; a host that greys its icons
# keeps little of a nap frame's darkest ink), no colour beside the greys of the dog's ink and
# halo, and few mid-grey pixels (GTK's "image-missing", a grey picture frame, has some 250 in
# such a region; the dog, drawn dark on light or light on dark, about 30 to 75).
host_check_every_frame_drawn() {
  local try shot width height colourful mid_grey
  local bar_height=${HOST_BAR_CROP#*x}
  local region="36x${bar_height%%+*}+$((dog_x - 18))+${HOST_BAR_CROP##*+}"
  for try in $(seq 1 12); do
    shot=$(host_shot frame)
    read -r width height < <(host_ink_size "$shot" "$region")
    colourful=$(convert "$shot" -crop "$region" +repage -fx 'max(r,max(g,b))-min(r,min(g,b))' \
      -colorspace gray -threshold 15% -format '%[fx:round(mean*w*h)]' info:)
    mid_grey=$(convert "$shot" -crop "$region" +repage -colorspace gray \( +clone -threshold 35% \) \
      \( -clone 0 -negate -threshold 30% \) -delete 0 -compose multiply -composite \
      -format '%[fx:round(mean*w*h)]' info:)
    { { [ "${width:-0}" -ge 6 ] || [ "${height:-0}" -ge 6 ]; } && [ "$colourful" -eq 0 ] && [ "$mid_grey" -le 150 ]; } || {
      cp "$shot" "${YIPP_E2E_SCREENSHOT_DIR:-$E2E_WORK}/host_${HOST_NAME}_missing_frame.png"
      e2e_fail "capture $try does not show the dog (ink ${width}x${height}, $colourful coloured and $mid_grey mid-grey pixels)"
    }
    sleep 1
  done
  echo "12 captures over 12 s: each shows the dog"
}

# The viewable top-level windows (direct children of the root): "id width height x y".
host_windows() {
  local id _rest
  xwininfo -root -children | awk '/^ +0x[0-9a-f]+ / {
      for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+$/) {
        split($i, g, /[x+]/); print $1, g[1], g[2], g[3], g[4]; break } }' |
    while read -r id _rest; do
      if vd_window_viewable "$id"; then echo "$id $_rest"; fi
    done
}

# The windows in host_windows that are not in the list $1 (a file), larger than 20x10.
host_new_windows() {
  host_windows | grep -v -F -x -f "$1" | awk '$2 > 20 && $3 > 10' || true
}

# The panel while it is open: "id width height x y". Its card is 380 wide; a compositing
# window manager gives the window a shadow margin.
host_panel_window() { vd_app_windows | awk '$2 >= 380 && $2 <= 420 && $3 > 100 { print; f = 1; exit } END { exit !f }'; }
host_panel_gone() { ! host_panel_window; }

# Checks that the panel window "id width height x y" hangs from the bar next to the dog: its
# top within a few pixels below the bar's bottom edge $1 and its span reaching the dog.
host_check_panel_next_to_dog() {
  local bar_bottom=$1 _id width height x y
  read -r _id width height x y <<<"$2"
  echo "panel window ${width}x${height} at $x,$y; dog at $dog_x,$dog_y"
  [ "$y" -ge $((bar_bottom - 4)) ] && [ "$y" -le $((bar_bottom + 24)) ] ||
    e2e_fail "the panel's top ($y) is not just under the bar (bottom $bar_bottom)"
  [ "$x" -le $((dog_x + 24)) ] && [ $((x + width)) -ge $((dog_x - 24)) ] ||
    e2e_fail "the panel ($x..$((x + width))) is not next to the dog at x $dog_x"
}

# Left click on the dog: the panel opens next to it, and Escape closes it.
host_check_left_click() {
  local bar_bottom=$1 panel
  xdotool mousemove "$dog_x" "$dog_y" click 1
  vd_wait_for 15 host_panel_window || e2e_fail "a left click on the dog did not open the panel"
  panel=$(host_panel_window)
  sleep 0.5
  host_shot panel >/dev/null
  host_check_panel_next_to_dog "$bar_bottom" "$panel"
  xdotool key Escape
  vd_wait_for 5 host_panel_gone || e2e_fail "Escape did not close the panel"
}

# Right click on the dog, held as a person holds it (lxqt-panel ignores an instant press):
# waits for a new window near the dog and sets menu_x, menu_y, menu_width, menu_height.
host_open_menu() {
  host_windows >"$E2E_WORK/windows-before-menu.txt"
  xdotool mousemove "$dog_x" "$dog_y" mousedown 3
  sleep 0.3
  xdotool mouseup 3
  menu_opened() { [ -n "$(host_new_windows "$E2E_WORK/windows-before-menu.txt" | awk '$3 > 40')" ]; }
  vd_wait_for 20 menu_opened || e2e_fail "a right click on the dog opened no menu"
  sleep 0.5
  read -r menu_id menu_width menu_height menu_x menu_y < <(host_new_windows "$E2E_WORK/windows-before-menu.txt" |
    awk '$3 > 40' | head -n 1)
  echo "menu window $menu_id ${menu_width}x${menu_height} at $menu_x,$menu_y"
}

# The menu's labels as read from the screen, one a line, in lower case.
host_read_menu() {
  e2e_read_text "$menu_x" "$menu_y" "$menu_width" "$menu_height" | tr '[:upper:]' '[:lower:]' | grep -v '^ *$'
}

# The bus name of the first item that the host's watcher lists.
host_sni_item() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems 2>/dev/null | sed -n 's/.*string "\([^"/@]*\).*/\1/p' | head -n 1 | grep .
}

# The labels of the item's menu from dbusmenu, top level, one a line, in lower case and without
# mnemonic marks or a closing ellipsis (separators have none).
host_menu_labels() {
  local item=$1 menu
  menu=$(e2e_sni_property "$item" Menu | sed -n 's/.*object path "\(.*\)".*/\1/p')
  dbus-send --session --print-reply --dest="$item" "$menu" com.canonical.dbusmenu.GetLayout \
    int32:0 int32:1 array:string:label |
    awk '/string "label"/ { getline; if (match($0, /string "[^"]*"/)) print substr($0, RSTART + 8, RLENGTH - 9) }' |
    sed -e 's/_\([^_]\)/\1/g' -e 's/…$//' | tr '[:upper:]' '[:lower:]'
}

# The menu on screen shows the item's dbusmenu labels, in their order.
host_check_menu_matches() {
  local item=$1 labels text label line=0 found
  labels=$(host_menu_labels "$item")
  [ -n "$labels" ] || e2e_fail "the item's menu has no labels"
  text=$(host_read_menu)
  echo "menu reads: $(tr '\n' '|' <<<"$text")"
  while read -r label; do
    found=$(tail -n +$((line + 1)) <<<"$text" | grep -n -F -- "$label" | head -n 1 | cut -d: -f1) || true
    [ -n "$found" ] || e2e_fail "the menu on screen lacks \"$label\" (after line $line), though the item's menu has it"
    line=$((line + found))
  done <<<"$labels"
}

# The menu's first item reads "Open yippYippCPU" and, once chosen, opens the panel: $1 and $2
# tell whether the panel is open and whether it is gone (the window tree's by default), $3
# chooses the first item (from the keyboard by default).
host_choose_first_item() { xdotool key Down sleep 0.3 key Return; }
host_check_open_item() {
  local panel_open=${1:-host_panel_window} panel_gone=${2:-host_panel_gone} choose=${3:-host_choose_first_item} first
  first=$(host_read_menu | head -n 1)
  grep -q 'open yippyippcpu' <<<"$first" || e2e_fail "the menu's first item reads \"$first\", not \"Open yippYippCPU\""
  "$choose"
  vd_wait_for 15 "$panel_open" || e2e_fail "the menu's \"Open yippYippCPU\" did not open the panel"
  host_shot panel_from_menu >/dev/null
  xdotool key Escape
  vd_wait_for 5 "$panel_gone" || e2e_fail "Escape did not close the panel opened from the menu"
}

# What the tooltip reads as the app names the dog's mood.
HOST_TOOLTIP='yipp.*: *(napping|sniffing|growling|barking|sulking|proud)'

# Hovers over the dog and waits for a new window that reads as the tooltip; a busy machine may
# map the window before it paints its text.
host_check_tooltip() {
  host_windows >"$E2E_WORK/windows-before-tooltip.txt"
  xdotool mousemove "$dog_x" $((dog_y + 1)) sleep 0.2 mousemove "$dog_x" "$dog_y"
  tooltip_text=""
  tooltip_reads() {
    local _id width height x y
    read -r _id width height x y < <(host_new_windows "$E2E_WORK/windows-before-tooltip.txt" | head -n 1) || return 1
    tooltip_text=$(e2e_read_text "$x" "$y" "$width" "$height" 7)
    grep -qiE "$HOST_TOOLTIP" <<<"$tooltip_text"
  }
  vd_wait_for 15 tooltip_reads || e2e_fail "hovering over the dog showed no tooltip naming its mood (read \"$tooltip_text\")"
  host_shot tooltip >/dev/null
  echo "tooltip: $tooltip_text"
  xdotool mousemove 640 400
}

# No line of the host's log complains about the item or its menu.
host_check_log() {
  local log=$1 complaints
  complaints=$(grep -E -i 'No menu for id|UnknownInterface|Unable to replace properties|StatusNotifierItem was not found' "$log" || true)
  [ -z "$complaints" ] || e2e_fail "the host's log complains about the item:"$'\n'"$(head -n 5 <<<"$complaints")"
}

# What a StatusNotifierItem host with a 28-pixel bar along the top and 22-pixel icons must do
# with the app, which this starts: the dog docks at that size, the tooltip shows, a left click
# opens the panel, the right-click menu has the item's labels and its "Open" works, and the
# host's log ($2) has no complaint. $1 is a picture of the bar before the app started.
host_check_sni_top_bar() {
  local empty=$1 log=$2
  e2e_start_app
  host_wait_for_dog "$empty" 1280x28+0+0
  host_check_dog_size 22 "$(host_sni_item)"
  host_check_every_frame_drawn
  host_check_tooltip
  host_check_left_click 28
  host_open_menu
  host_shot menu >/dev/null
  host_check_menu_matches "$(host_sni_item)"
  host_check_open_item
  host_check_log "$log"
  e2e_app_running || e2e_fail "the app exited"
}
