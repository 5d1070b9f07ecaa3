#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan + UBSan) into
# build-fuzz and runs each one in turn for a given time.
#
#   bash scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#
#   SECONDS_PER_TARGET  default 60
#   TARGET              names as in fuzz/fuzz_<name>.cpp (config_ini, zib,
#                       ...); default: every target
#
# Environment: BUILD_DIR (default: build-fuzz), JOBS (default: 2), CC/CXX
# (default: clang-14/clang++-14).
#
# Each target starts from its seeds in fuzz/corpus/<name>/ and keeps what it
# learns in BUILD_DIR/corpus/<name>/ (reused by the next run). Crashes, leaks,
# hangs (-timeout=10) and out-of-memory (-rss_limit_mb=2048) are saved in
# BUILD_DIR/achados/<name>/; reproduce one with
#   BUILD_DIR/fuzz/fuzz_<name> BUILD_DIR/achados/<name>/crash-...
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

RESUMO=()
ACHOU=0
for nome in "${ALVOS[@]}"; do
  programa="$BUILD_DIR/fuzz/fuzz_$nome"
  if [ ! -x "$programa" ]; then
    echo "alvo desconhecido: $nome" >&2
    exit 2
  fi
  trabalho="$BUILD_DIR/corpus/$nome"
  achados="$BUILD_DIR/achados/$nome"
  registro="$BUILD_DIR/registros/$nome.log"
  mkdir -p "$trabalho" "$achados" "$(dirname "$registro")"
  opcoes=(-max_total_time="$SEGUNDOS" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
          -artifact_prefix="$achados/")
  [ -f "$ROOT/fuzz/$nome.dict" ] && opcoes+=(-dict="$ROOT/fuzz/$nome.dict")
  marca="$achados/.inicio"
  touch "$marca"
  echo "== fuzz_$nome: $SEGUNDOS s"
  inicio=$(date +%s)
  status=0
  nice -n 19 "$programa" "${opcoes[@]}" "$trabalho" "$ROOT/fuzz/corpus/$nome" >"$registro" 2>&1 || status=$?
  fim=$(date +%s)
  execucoes=$( (grep -o 'stat::number_of_executed_units: [0-9]*' "$registro" || true) | tail -1 | awk '{print $2}')
  novos=$(find "$achados" -maxdepth 1 -type f -newer "$marca" \
            \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
  quantos=$(printf '%s' "$novos" | grep -c . || true)
  if [ "$status" -ne 0 ] && [ "$quantos" -eq 0 ]; then
    quantos="falha (status $status, veja $registro)"
  fi
  if [ "$status" -ne 0 ] || [ -n "$novos" ]; then
    ACHOU=1
    grep -m1 -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|invariante violada' "$registro" || true
    printf '%s\n' "$novos"
  fi
  RESUMO+=("$(printf '%-22s %6ss %12s execuções  achados: %s' "fuzz_$nome" "$((fim - inicio))" "${execucoes:-?}" "$quantos")")
done

echo
echo "== Resumo"
printf '%s\n' "${RESUMO[@]}"
exit "$ACHOU"
