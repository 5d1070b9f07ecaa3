#!/usr/bin/env bash
# Set-up, build, start and test Quorvel on Debian 12.
#
#   bash scripts/quorvel.sh run  [-- ARGS]   install what is missing, build, start the program
#   bash scripts/quorvel.sh test             install what is missing, build, run every test
#   bash scripts/quorvel.sh build            install what is missing and build
#   bash scripts/quorvel.sh deps             only install what is missing
#
# Environment: BUILD_DIR (default: build), QUORVEL_DIR (the data folder; by
# default the program's own folder, or the user's data folder when that is not
# writable).
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
MODE=${1:-run}
shift || true

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev
  zlib1g-dev libxlsxwriter-dev libfreexl-dev libminizip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xfonts-base fonts-dejavu-core poppler-utils python3 python3-openpyxl
  xdotool libxcb1-dev
  qt6-translations-l10n
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "== Instalando pacotes: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Faltam pacotes do Debian. Execute como root:"
    echo "  apt-get install -y ${missing[*]}"
    exit 3
  fi
}

build() {
  install_missing
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD_DIR" -j"$(nproc)"
}

case "$MODE" in
  deps)
    install_missing
    ;;
  build)
    build
    ;;
  run)
    build
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "== Sem tela: o programa roda num servidor X virtual (Xvfb)."
      echo "   Para o trabalho em lote sem janelas use: $BUILD_DIR/src/cli/quorvel-cli --help"
      exec xvfb-run -a -s "-screen 0 1366x768x24" "$BUILD_DIR/src/gui/quorvel" "$@"
    fi
    exec "$BUILD_DIR/src/gui/quorvel" "$@"
    ;;
  test)
    build
    cd "$BUILD_DIR"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 600
    ;;
  *)
    echo "uso: bash scripts/quorvel.sh run|test|build|deps" >&2
    exit 2
    ;;
esac
