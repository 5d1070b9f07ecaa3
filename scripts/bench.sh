#!/usr/bin/env bash
# Builds and runs the benchmarks (Google Benchmark), optimised.
#
#   bash scripts/bench.sh            run every bench_* program
#   bash scripts/bench.sh geracao    run only bench_geracao
#   bash scripts/bench.sh comandos   quorvel-cli gerar/validar/ver of 100,000
#                                    items as processes, beside gzip -9
#
# Build folder: BUILD_DIR (default build-bench). Extra Google Benchmark flags
# can be given in BENCH_ARGS (for example --benchmark_repetitions=3).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-bench}
bash scripts/quorvel.sh deps
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_GUI=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
filtro=${1:-}
for b in "$BUILD_DIR"/bench/bench_*; do
  [ -x "$b" ] || continue
  nome=$(basename "$b")
  if [ -n "$filtro" ] && [ "$nome" != "bench_$filtro" ]; then continue; fi
  echo "== $nome"
  "$b" ${BENCH_ARGS:-}
done
