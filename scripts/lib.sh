# Shared by the project's scripts: install missing Debian packages, find the tree.
# shellcheck shell=bash

MERVOLA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
MERVOLA_JOBS="${MERVOLA_JOBS:-$(nproc 2>/dev/null || echo 2)}"  # set it to share the machine

# ensure_packages PKG...: apt-get installs only what is missing (update first).
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Packages to build the Linux programs and run their tests.
MERVOLA_LINUX_PACKAGES=(g++ cmake make libgtest-dev qt6-base-dev qt6-qpa-plugins
                        fonts-ipafont-gothic)

# Packages to build and run the fuzz targets (clang with libFuzzer's runtime).
MERVOLA_FUZZ_PACKAGES=(clang libclang-rt-14-dev cmake make python3)
