#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then runs
# the network transport tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build folder of their own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORB_BUILD_DIR:-$root/build}
jobs=${ZORB_JOBS:-$(nproc)}
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 300)

sanitized=${ZORB_SANITIZE_BUILD_DIR:-$root/build-sanitize}
cmake -S "$root" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=Check -DZORB_SANITIZE=ON \
  -DZORB_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$sanitized" --parallel "$jobs" --target platform_rpc_tests
(cd "$sanitized" && ctest --output-on-failure --parallel "$jobs" --timeout 300 \
  -R '^(GrpcProtocolClientTest|HttpFaultsTest|InterceptorTest|TypedCalls|TypedTaskTest)\.')
