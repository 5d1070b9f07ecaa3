#!/usr/bin/env bash
# Set-up, build, start and test Quorvel on Debian 12.
#
#   bash scripts/quorvel.sh run  [-- ARGS]   install what is missing, build, start the program
#                                            (without a display: a demonstration through
#                                            quorvel-cli in BUILD_DIR/demonstracao)
#   bash scripts/quorvel.sh package          install what is missing, build, make
#                                            BUILD_DIR/quorvel_<version>_amd64.deb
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
  zlib1g-dev libssl-dev libxlsxwriter-dev libfreexl-dev libminizip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xfonts-base fonts-dejavu-core poppler-utils python3 python3-openpyxl
  dpkg-dev lintian file x11-utils desktop-file-utils shared-mime-info man-db hicolor-icon-theme
  xdotool libxcb1-dev
  # tests: the batch summary page is opened in a real (headless) browser
  chromium
  qt6-translations-l10n locales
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

# Without a display: the main job shown through quorvel-cli on a
# demonstration data folder (one company and its items, shipped in
# data/demonstracao), with the transmitter stand-in of the build.
demonstracao() {
  local demo="$BUILD_DIR/demonstracao"
  local cli=("$BUILD_DIR/src/cli/quorvel-cli" --dir "$demo")
  local origem="$ROOT/data/demonstracao"
  rm -rf "$demo"
  mkdir -p "$demo"
  cp "$origem/Empresas.txt" "$demo/"
  printf '[PATH]\r\nPathMOX=%s/\r\n' "$BUILD_DIR/tools/moxtavro" >"$demo/CONFIG.ini"
  echo "== Sem tela: demonstração pelo quorvel-cli, na pasta $demo"
  echo "== Empresa de demonstração"
  "${cli[@]}" empresas
  echo "== Importando $(($(wc -l <"$origem/itens_estoque.txt") - 1)) itens de estoque"
  "${cli[@]}" --sim importar 1 "$origem/itens_estoque.txt"
  echo "== Validando os itens"
  "${cli[@]}" validar 1
  echo "== Gerando a declaração e a mídia"
  local gerados zib
  gerados=$("${cli[@]}" --sim gerar 1)
  echo "$gerados"
  zib=$(grep '\.zib$' <<<"$gerados")
  echo "== Enviando pelo transmissor (substituto de testes MoxTavro.exe)"
  "${cli[@]}" --sim enviar "$zib"
  echo "== Visão texto da mídia (primeiras linhas)"
  "${cli[@]}" ver "$zib" | head -n 24 || true
  echo
  echo "== Arquivos da demonstração: $demo"
  echo "   mídia: $zib"
  echo "   documento: $(grep '\.xml$' <<<"$gerados")"
  echo "   Outros comandos: $BUILD_DIR/src/cli/quorvel-cli --dir $demo --help"
  echo "   Numa sessão com tela, o programa de mesa sobre estes dados:"
  echo "     $BUILD_DIR/src/gui/quorvel --dir $demo"
  echo "   ou: bash scripts/quorvel.sh run -- --dir $demo"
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
      demonstracao
      exit 0
    fi
    [ "${1:-}" = "--" ] && shift
    exec "$BUILD_DIR/src/gui/quorvel" "$@"
    ;;
  package)
    install_missing
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$BUILD_DIR" -j"$(nproc)" --target quorvel quorvel-cli quorvel-xls quorvel_pacote_arquivos
    (cd "$BUILD_DIR" && cpack -G DEB)
    echo "== Pacote: $(ls "$BUILD_DIR"/quorvel_*_amd64.deb)"
    ;;
  test)
    build
    cd "$BUILD_DIR"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 600
    ;;
  *)
    echo "uso: bash scripts/quorvel.sh run|test|build|package|deps" >&2
    exit 2
    ;;
esac
