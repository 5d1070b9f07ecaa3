#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan + UBSan) into
# build-fuzz and runs each one for a given time.
#
#   bash scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#
#   SECONDS_PER_TARGET  default 60
#   TARGET              names as in fuzz/fuzz_<name>.cpp (config_ini, zib,
#                       ...); default: every target
#
# Environment: BUILD_DIR (default: build-fuzz), JOBS (build jobs, default 2),
# PARALELOS (targets run at the same time, default 1), CC/CXX (default:
# clang-14/clang++-14).
#
# Each target starts from its seeds in fuzz/corpus/<name>/ and keeps what it
# learns in BUILD_DIR/corpus/<name>/ (reused by the next run). Crashes, leaks,
# hangs (-timeout=30: wall-clock time, on a machine other work may share)
# and memory blow-ups are saved in BUILD_DIR/achados/<name>/.
#
# Every target runs with the same limits: 2 GiB of resident memory
# (-rss_limit_mb), no single allocation above 1 GiB (-malloc_limit_mb), and a
# stack of 1 MiB (the main thread's stack on Windows), so that a reader that
# recurses once per nesting level fails on inputs the fuzzer can build.
# fuzz/<name>.options sets a target's own libFuzzer options, in the usual
# form:
#   [libfuzzer]
#   max_len = 1048576
# (without it, inputs grow to 64 KiB). Reproduce a finding with the same
# stack and options:
#   (ulimit -s 1024; BUILD_DIR/fuzz/fuzz_<name> -rss_limit_mb=2048 \
#      -malloc_limit_mb=1024 BUILD_DIR/achados/<name>/crash-...)
# Every finding becomes a file in tests/data/hostil/ read by a normal test.
# The exit status is 1 when some target found something.
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-fuzz}
JOBS=${JOBS:-2}
SEGUNDOS=${1:-60}
shift || true

if ! [[ "$SEGUNDOS" =~ ^[0-9]+$ ]] || [ "$SEGUNDOS" -lt 1 ]; then
  echo "uso: bash scripts/fuzz.sh [SEGUNDOS_POR_ALVO] [ALVO...]" >&2
  exit 2
fi

nice -n 19 cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="${CC:-clang-14}" -DCMAKE_CXX_COMPILER="${CXX:-clang++-14}" \
  -DQUORVEL_FUZZ=ON -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_GUI=OFF >/dev/null
nice -n 19 cmake --build "$BUILD_DIR" --target quorvel_fuzz -j"$JOBS"

if [ $# -gt 0 ]; then
  ALVOS=("$@")
else
  ALVOS=()
  for f in "$ROOT"/fuzz/fuzz_*.cpp; do
    n=$(basename "$f" .cpp)
    ALVOS+=("${n#fuzz_}")
  done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

PILHA_KB=1024

# The options of fuzz/<name>.options ([libfuzzer] section, "key = value").
opcoes_do_alvo() {
  local arquivo="$ROOT/fuzz/$1.options"
  [ -f "$arquivo" ] || return 0
  awk '
    /^[[:space:]]*\[/ { secao = ($0 ~ /^[[:space:]]*\[libfuzzer\][[:space:]]*$/); next }
    secao && /^[[:space:]]*[A-Za-z_]+[[:space:]]*=/ {
      chave = $0; sub(/[[:space:]]*=.*/, "", chave); sub(/^[[:space:]]*/, "", chave)
      valor = $0; sub(/^[^=]*=[[:space:]]*/, "", valor); sub(/[[:space:]]*$/, "", valor)
      print "-" chave "=" valor
    }' "$arquivo"
}

# Runs one target and writes its line of the summary to $2.
roda_alvo() {
  local nome=$1 linha_resumo=$2
  local programa="$BUILD_DIR/fuzz/fuzz_$nome"
  local trabalho="$BUILD_DIR/corpus/$nome"
  local achados="$BUILD_DIR/achados/$nome"
  local registro="$BUILD_DIR/registros/$nome.log"
  mkdir -p "$trabalho" "$achados" "$(dirname "$registro")"
  local opcoes=(-max_total_time="$SEGUNDOS" -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len=65536
                -timeout=30 -print_final_stats=1 -artifact_prefix="$achados/")
  [ -f "$ROOT/fuzz/$nome.dict" ] && opcoes+=(-dict="$ROOT/fuzz/$nome.dict")
  local proprias
  mapfile -t proprias < <(opcoes_do_alvo "$nome")
  opcoes+=("${proprias[@]}")  # later options win
  local marca="$achados/.inicio"
  touch "$marca"
  echo "== fuzz_$nome: $SEGUNDOS s ${proprias[*]}"
  local inicio fim status=0
  inicio=$(date +%s)
  (ulimit -s "$PILHA_KB" && exec nice -n 19 "$programa" "${opcoes[@]}" "$trabalho" "$ROOT/fuzz/corpus/$nome") \
    >"$registro" 2>&1 || status=$?
  fim=$(date +%s)
  local execucoes memoria novos quantos
  execucoes=$( (grep -o 'stat::number_of_executed_units:[[:space:]]*[0-9]*' "$registro" || true) | tail -1 | awk '{print $2}')
  memoria=$( (grep -o 'stat::peak_rss_mb:[[:space:]]*[0-9]*' "$registro" || true) | tail -1 | awk '{print $2}')
  novos=$(find "$achados" -maxdepth 1 -type f -newer "$marca" \
            \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
  quantos=$(printf '%s' "$novos" | grep -c . || true)
  if [ "$status" -ne 0 ] && [ "$quantos" -eq 0 ]; then
    quantos="falha (status $status, veja $registro)"
  fi
  if [ "$status" -ne 0 ] || [ -n "$novos" ]; then
    touch "$BUILD_DIR/registros/.achou"
    echo "-- fuzz_$nome:"
    grep -m1 -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|invariante violada' "$registro" || true
    printf '%s\n' "$novos"
  fi
  printf '%-26s %6ss %12s execuções %6s MB  achados: %s\n' "fuzz_$nome" "$((fim - inicio))" \
    "${execucoes:-?}" "${memoria:-?}" "$quantos" >"$linha_resumo"
}

PARALELOS=${PARALELOS:-1}
rm -f "$BUILD_DIR/registros/.achou"
mkdir -p "$BUILD_DIR/registros"
RESUMOS=()
for nome in "${ALVOS[@]}"; do
  if [ ! -x "$BUILD_DIR/fuzz/fuzz_$nome" ]; then
    echo "alvo desconhecido: $nome" >&2
    exit 2
  fi
done
for nome in "${ALVOS[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$PARALELOS" ]; do
    wait -n || true
  done
  RESUMOS+=("$BUILD_DIR/registros/$nome.resumo")
  roda_alvo "$nome" "$BUILD_DIR/registros/$nome.resumo" &
done
wait || true

echo
echo "== Resumo ($(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo '?'), $SEGUNDOS s por alvo, $PARALELOS por vez, pilha de $PILHA_KB KiB)"
cat "${RESUMOS[@]}"
[ -f "$BUILD_DIR/registros/.achou" ] && exit 1
exit 0
