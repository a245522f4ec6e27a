# Installs the Debian packages that are missing. Sourced by scripts/run, scripts/test and
# scripts/package.

# Building and running the app; scripts/run starts it on a virtual display with a tray when
# there is no desktop session, and takes screenshots there.
YIPP_RUN_PACKAGES=(
  g++ cmake ninja-build pkg-config
  nlohmann-json3-dev libsqlite3-dev
  qt6-base-dev qt6-svg-dev qt6-charts-dev
  # Qt Charts' CMake package looks for Qt6OpenGL's, which its package does not bring along.
  libqt6opengl6-dev
  libcanberra-dev sound-theme-freedesktop libxcb1-dev
  xvfb xauth trayer imagemagick x11-utils xdotool
)

# Building the .deb (dpkg-shlibdeps derives its dependencies) and checking it and the installed
# tree: the desktop entry and AppStream validators.
YIPP_PACKAGE_PACKAGES=(
  "${YIPP_RUN_PACKAGES[@]}"
  dpkg-dev desktop-file-utils appstream
)

# Everything the tests and benchmarks need beyond that: test frameworks, a window manager and
# a session bus for the desktop tests, a headless Wayland compositor with XWayland, OCR to read
# the screen back, a JavaScript engine to run the KWin script, the SQLite shell to read the
# history file, the accessibility bus and its reader, the format checker, a notification
# server, and clang with its libFuzzer and sanitizer runtimes for the fuzz targets.
YIPP_TEST_PACKAGES=(
  "${YIPP_PACKAGE_PACKAGES[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  openbox dbus nodejs
  weston xwayland qt6-wayland
  tesseract-ocr tesseract-ocr-eng fonts-urw-base35 sqlite3
  clang-format-14
  clang libclang-rt-14-dev
  # The accessibility bus and a client that reads it as a screen reader does.
  at-spi2-core python3-pyatspi
  # Tray hosts people use, for the host_*_e2e.sh tests: xfce4-panel (with its settings daemon
  # and window manager), lxqt-panel, tint2 (XEmbed only), and waybar on sway with grim to take
  # the compositor's screenshots.
  xfce4-panel xfconf xfwm4 lxqt-panel tint2 sway waybar grim
  # A real notification server, to read back the bodies the dog sends.
  dunst
  # KDE Plasma's tray (plasmashell on kwin_x11, kded5 owning the tray's watcher) and MATE's
  # notification area applet in mate-panel.
  plasma-workspace plasma-desktop kwin-x11 mate-panel
)

# Only for the benchmarks that compare against other tools (bench/accuracy.cpp reads pidstat);
# no test needs them: install them by hand with `yipp_install_packages "${YIPP_BENCH_PACKAGES[@]}"`.
YIPP_BENCH_PACKAGES=(
  sysstat
)

yipp_missing_packages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      printf '%s\n' "$package"
  done
}

yipp_install_packages() {
  local missing
  mapfile -t missing < <(yipp_missing_packages "$@")
  [ "${#missing[@]}" -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
