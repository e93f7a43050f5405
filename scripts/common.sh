# Shared by run.sh and test.sh: install what is missing, configure, build.
set -euo pipefail

VORNA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${VORNA_JOBS:-$(nproc)}"

# ccache hits across checkouts in other folders (CI clones afresh).
export CCACHE_BASEDIR="$VORNA_ROOT"
export CCACHE_NOHASHDIR=1
# Without these ccache refuses every compile that uses a precompiled header.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Sloppy about macros, the preprocessor mode would take a precompiled header
# whose macros changed for the old one; the depend mode hashes every header.
export CCACHE_DEPEND=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the packages of scripts/packages.txt that are not installed yet.
install_missing_packages() {
  local wanted missing=()
  wanted=$(grep -vE '^\s*(#|$)' "$VORNA_ROOT/scripts/packages.txt")
  for pkg in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    as_root apt-get update -qq
    without_service_starts as_root env DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Runs an install so that no package starts a system service: the tests start
# the servers they need (an OpenSSH server on loopback among them) and stop
# them again. Where no policy-rc.d refuses starts, one is in place for the
# install only. A system sshd that still came up during the install (its pid
# file appeared then) is stopped by its pid; one that ran before is left alone.
without_service_starts() {
  local policy=/usr/sbin/policy-rc.d made_policy=0 pid_file=/run/sshd.pid had_pid_file=0 status=0
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\n# Put here by VORNA for one package install: no service starts.\nexit 101\n' \
      | as_root tee "$policy" >/dev/null
    as_root chmod 755 "$policy"
    made_policy=1
  fi
  [ -e "$pid_file" ] && had_pid_file=1
  "$@" || status=$?
  if [ "$made_policy" -eq 1 ]; then
    as_root rm -f "$policy"
  fi
  if [ "$had_pid_file" -eq 0 ] && [ -s "$pid_file" ]; then
    local pid
    pid=$(head -n 1 "$pid_file" | tr -cd '0-9')
    if [ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = /usr/sbin/sshd ]; then
      echo "The install started a system sshd (pid $pid): stopping it"
      as_root kill "$pid" || true
    fi
  fi
  return "$status"
}

# configure_and_build <build dir> <cmake args...>
configure_and_build() {
  local dir="$1"; shift
  # Configuring again is quick and keeps the build's options those given here.
  cmake -S "$VORNA_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

# minutes <seconds>: "12.3"
minutes() {
  awk -v s="$1" 'BEGIN { printf "%.1f", s / 60 }'
}
