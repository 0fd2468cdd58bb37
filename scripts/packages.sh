# The Debian packages Quillfin needs, in one place: sourced by scripts/run.sh
# (build and run) and scripts/test.sh (build and test).

# To build and run the program.
quillfin_build_packages=(
  build-essential cmake pkg-config ccache lld
  libcurl4-openssl-dev libssl-dev openssl ca-certificates
  libsecret-1-dev libglib2.0-dev
  libcairo2-dev libjpeg-dev libgdk-pixbuf-2.0-dev libpoppler-glib-dev fonts-dejavu-core
  libplist-dev media-types
  libpsl-dev publicsuffix
  libhunspell-1.7-0 hunspell-en-us
  libgtk-3-dev
  python3
  libwebkit2gtk-4.1-dev shared-mime-info
)

# Further packages of the test suite and the source checks.
quillfin_test_packages=(
  clang-format clang libclang-rt-14-dev clang-tidy
  libgtest-dev libgmock-dev libbenchmark-dev
  python3-aiosmtpd
  gnome-keyring dbus-daemon
  xvfb xauth xdotool
  desktop-file-utils appstream
  at-spi2-core python3-dogtail python3-pyatspi
)

# Installs those of the given packages that are missing (as root, else it says
# what to install and fails).
quillfin_install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}" >&2
  if [[ $(id -u) -ne 0 ]]; then
    echo "Packages are missing and this is not root; install them with: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}
