#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from this build,
# checked by lintian, unpacked with dpkg-deb into a temporary root and run
# from there against a temporary HOME (quorvel-cli, then the desktop program
# on its own Xvfb server).
#
#   test_pacote.sh BUILD_DIR SOURCE_DIR VERSION VITRINE
#
# Leaves in BUILD_DIR: quorvel-pacote-lintian.txt (lintian's report) and
# quorvel-pacote-menu.png (the menu entry and the icon, photographed under
# Xvfb).
set -euo pipefail

BUILD=$1
FONTE=$2
VERSAO=$3
VITRINE=$4

TMP=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-pacote.XXXXXX")
PIDS=()
termina() {
  for pid in "${PIDS[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${PIDS[@]}"; do
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
  rm -rf "$TMP"
}
trap termina EXIT

falha() {
  echo "FALHOU: $*" >&2
  exit 1
}
passo() { echo "== $*"; }

# --- 1. The package -----------------------------------------------------------
passo "cpack"
cpack --config "$BUILD/CPackConfig.cmake" -B "$TMP/pacote" >"$TMP/cpack.log" 2>&1 \
  || { cat "$TMP/cpack.log" >&2; falha "cpack"; }
DEB="$TMP/pacote/quorvel_${VERSAO}_amd64.deb"
[ -f "$DEB" ] || falha "pacote não gerado: $DEB"

DEPENDS=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $DEPENDS"
for dep in libqt6widgets6 libqt6core6 libfreexl1 zlib1g qt6-qpa-plugins fonts-dejavu-core qt6-translations-l10n hicolor-icon-theme; do
  grep -qE "(^|, )$dep( |,|$)" <<<"$DEPENDS" || falha "Depends sem $dep"
done
[ "$(dpkg-deb -f "$DEB" Version)" = "$VERSAO" ] || falha "versão do pacote"

# --- 2. lintian: no errors ----------------------------------------------------
passo "lintian"
lintian --tag-display-limit 0 --display-info "$DEB" >"$TMP/lintian.txt" 2>&1 || true
cp "$TMP/lintian.txt" "$BUILD/quorvel-pacote-lintian.txt"
cat "$TMP/lintian.txt"
if grep -q '^E: ' "$TMP/lintian.txt"; then
  falha "lintian encontrou erros"
fi

# --- 3. Unpacked into a temporary root ----------------------------------------
passo "dpkg-deb -x"
RAIZ="$TMP/raiz"
dpkg-deb -x "$DEB" "$RAIZ"
for f in usr/bin/quorvel usr/bin/quorvel-cli usr/lib/quorvel/quorvel-xls; do
  [ -x "$RAIZ/$f" ] || falha "falta o programa $f"
done
for f in usr/share/quorvel/ncm/Tabela_NCM_Vigente_20251102.json \
         usr/share/quorvel/demonstracao/Empresas.txt usr/share/quorvel/demonstracao/itens_estoque.txt \
         usr/share/applications/quorvel.desktop usr/share/mime/packages/quorvel.xml \
         usr/share/metainfo/quorvel.metainfo.xml usr/share/icons/hicolor/scalable/apps/quorvel.svg \
         usr/share/man/man1/quorvel-cli.1.gz usr/share/man/man1/quorvel.1.gz \
         usr/share/doc/quorvel/copyright usr/share/doc/quorvel/changelog.gz; do
  [ -f "$RAIZ/$f" ] || falha "falta $f"
done
for t in 16 32 48 128 256; do
  png="$RAIZ/usr/share/icons/hicolor/${t}x${t}/apps/quorvel.png"
  grep -q "PNG image data, $t x $t," <<<"$(file -b "$png")" || falha "ícone $t: $(file -b "$png")"
done
ENTRADA="$RAIZ/usr/share/applications/quorvel.desktop"
desktop-file-validate "$ENTRADA" || falha "entrada de menu inválida"
grep -qx 'Categories=Office;Finance;' "$ENTRADA" || falha "categorias da entrada de menu"
grep -qx 'MimeType=application/x-quorvel-zib;' "$ENTRADA" || falha "tipo MIME da entrada de menu"
grep -qx 'Exec=quorvel %f' "$ENTRADA" || falha "a entrada de menu não passa o arquivo ao programa"
LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$RAIZ/usr/share/man/man1/quorvel-cli.1.gz" >/dev/null 2>"$TMP/man.txt" || true
[ ! -s "$TMP/man.txt" ] || { cat "$TMP/man.txt" >&2; falha "avisos do manual"; }

# --- 4. quorvel-cli against a temporary HOME ----------------------------------
passo "quorvel-cli"
export HOME="$TMP/home"
export XDG_RUNTIME_DIR="$TMP/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_DATA_HOME XDG_CONFIG_HOME QUORVEL_DIR QUORVEL_LEITOR_XLS QUORVEL_SITE DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export LC_ALL=C.UTF-8
DADOS="$HOME/.local/share/Quorvel"
CLI="$RAIZ/usr/bin/quorvel-cli"

[ "$("$CLI" --version)" = "$VERSAO" ] || falha "quorvel-cli --version"
NCM=$("$CLI" ncm codigo 22030000) || falha "ncm codigo 22030000"
echo "$NCM"
grep -q 'Cervejas de malte' <<<"$NCM" || falha "ncm codigo 22030000: $NCM"
[ -d "$DADOS/Arquivos_BIN" ] || falha "a pasta de dados não é a do usuário ($DADOS)"

DEMO="$RAIZ/usr/share/quorvel/demonstracao"
cp "$DEMO/Empresas.txt" "$DADOS/Empresas.txt"
"$CLI" --sim importar 1 "$DEMO/itens_estoque.txt" || falha "importar"
"$CLI" validar 1 || falha "validar"
GERADOS=$("$CLI" --sim gerar 1) || falha "gerar"
echo "$GERADOS"
ZIB=$(grep '\.zib$' <<<"$GERADOS")
case "$ZIB" in "$DADOS/Arquivos_ZIB/"*) ;; *) falha "mídia fora da pasta do usuário: $ZIB" ;; esac
[ -f "$ZIB" ] || falha "mídia não gerada"
TEXTO=$("$CLI" ver "$ZIB") || falha "ver a mídia"
grep -q 'Empresa\.*: DISTRIBUIDORA DEMONSTRAÇÃO ÁGUA BOA LTDA' <<<"$TEXTO" || falha "ver a mídia: $TEXTO"
# The .xls reading program is found in /usr/lib/quorvel.
PLANILHAS=$("$CLI" planilhas "$FONTE/tests/data/planilhas/estoque.xls") || falha "planilhas .xls"
[ -n "$PLANILHAS" ] || falha "nenhuma planilha lida do .xls"
# Nothing was written beside the programs.
[ -z "$(find "$RAIZ/usr/bin" "$RAIZ/usr/lib/quorvel" -mindepth 1 ! -name quorvel ! -name quorvel-cli ! -name quorvel-xls)" ] \
  || falha "arquivos gravados na pasta do programa"

# --- 5. The desktop program under Xvfb ----------------------------------------
passo "quorvel no Xvfb"
exec 3>"$TMP/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -auth /dev/null >"$TMP/xvfb.log" 2>&1 &
PIDS+=($!)
exec 3>&-
for _ in $(seq 1 200); do [ -s "$TMP/display" ] && break; sleep 0.1; done
[ -s "$TMP/display" ] || { cat "$TMP/xvfb.log" >&2; falha "Xvfb não iniciou"; }
export DISPLAY=":$(head -n1 "$TMP/display")"
export QUORVEL_SEM_DIALOGOS=1
export QT_QPA_PLATFORM=xcb

# A double click on the media file: the program opens it in the viewer.
# The desktop finds the icon theme of the unpacked root as it finds /usr/share.
XDG_DATA_DIRS="$RAIZ/usr/share:/usr/share" "$RAIZ/usr/bin/quorvel" "$ZIB" >"$TMP/quorvel.log" 2>&1 &
QUORVEL=$!
PIDS+=($QUORVEL)
janelas() { xwininfo -root -tree 2>/dev/null || true; }
achou=0
LISTA=
for _ in $(seq 1 600); do
  LISTA=$(janelas)
  if grep -qF "$DADOS/" <<<"$LISTA" && grep -qF "Visualizador de resultados de consulta" <<<"$LISTA"; then
    achou=1
    break
  fi
  kill -0 "$QUORVEL" 2>/dev/null || break
  sleep 0.1
done
if [ $achou -ne 1 ]; then
  grep -i quorvel <<<"$LISTA" >&2 || true
  cat "$TMP/quorvel.log" >&2
  falha "a janela principal (na pasta $DADOS) e o visualizador não abriram"
fi
grep -F "Quorvel" <<<"$LISTA" || true
# The main window carries the installed icon.
JANELA=$(grep -F "$DADOS/" <<<"$LISTA" | awk 'NR == 1 {print $1}')
xprop -id "$JANELA" _NET_WM_ICON >"$TMP/icone.txt" 2>&1 || true
grep -q '^_NET_WM_ICON(CARDINAL) =.*Icon (' "$TMP/icone.txt" || { head -c 300 "$TMP/icone.txt" >&2; falha "a janela principal não tem o ícone"; }
[ -f "$DADOS/TempoImpress.xml" ] || falha "a mídia não foi descompactada para o visualizador"

# A second copy is refused with the single-instance message.
set +e
"$RAIZ/usr/bin/quorvel" >"$TMP/segunda.log" 2>&1
codigo=$?
set -e
[ $codigo -eq 1 ] || { cat "$TMP/segunda.log" >&2; falha "a segunda instância terminou com $codigo"; }
grep -qF "Já existe uma instância desta aplicação quorvel em uso!" "$TMP/segunda.log" \
  || { cat "$TMP/segunda.log" >&2; falha "mensagem da segunda instância"; }

kill -TERM "$QUORVEL" 2>/dev/null || true
for _ in $(seq 1 100); do kill -0 "$QUORVEL" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$QUORVEL" 2>/dev/null || true

# --- 6. The menu entry and the icon, photographed -----------------------------
passo "entrada de menu e ícone"
mkdir -p "$TMP/mime"
cp -r "$RAIZ/usr/share/mime/packages" "$TMP/mime/"
XDG_DATA_DIRS="$TMP" update-mime-database "$TMP/mime" >/dev/null 2>&1
FOTO="$BUILD/quorvel-pacote-menu.png"
TIPO=$(XDG_DATA_DIRS="$TMP" "$VITRINE" "$RAIZ" "$FOTO" "$ZIB") || falha "fotografia da entrada de menu"
echo "$TIPO"
[ "$TIPO" = "tipo: application/x-quorvel-zib" ] || falha "a mídia .zib não tem o tipo da entrada de menu: $TIPO"
grep -q '^PNG image data, 1280 x 800' <<<"$(file -b "$FOTO")" || falha "fotografia: $(file -b "$FOTO")"
echo "Fotografia: $FOTO"
echo "OK"
