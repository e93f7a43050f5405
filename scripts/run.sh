#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts vorna with the
# given arguments. Without a display it runs under Xvfb.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages

BUILD_DIR="${VORNA_RUN_BUILD_DIR:-$VORNA_ROOT/build/release}"
configure_and_build "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release \
  -DVORNA_BUILD_TESTS=OFF -DVORNA_BUILD_BENCH=OFF

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is set: starting vorna under Xvfb."
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD_DIR/src/app/vorna" "$@"
fi
exec "$BUILD_DIR/src/app/vorna" "$@"
