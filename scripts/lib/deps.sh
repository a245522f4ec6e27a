# Installs the Debian packages the build and the tests need, when any is missing.
# Sourced by scripts/run and scripts/test.

YIPP_PACKAGES=(
  g++ cmake ninja-build pkg-config
  nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev
  libcanberra-dev sound-theme-freedesktop libxcb1-dev
  xvfb xauth trayer xdotool imagemagick x11-utils openbox dbus
  tesseract-ocr tesseract-ocr-eng fonts-urw-base35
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
