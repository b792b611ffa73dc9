#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; beside
# them, runs the tests of everything that reads outside input once more under
# AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of their
# own; last, runs the fuzz targets of the decoders of outside input (fuzz/,
# built with clang in a third folder) for a bounded time each.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORB_BUILD_DIR:-$root/build}
sanitized=${ZORB_SANITIZE_BUILD_DIR:-$root/build-sanitize}
fuzzing=${ZORB_FUZZ_BUILD_DIR:-$root/build-fuzz}
# Seconds each fuzz target runs: fixed, so that the fuzzing costs the same
# CPU time on any machine (sixteen targets: under six minutes of CPU in
# all, spread over the jobs).
fuzz_seconds=${ZORB_FUZZ_SECONDS:-20}
jobs=${ZORB_JOBS:-$(nproc)}
# The two builds that run beside the tests compile half as many files at
# once each on a larger machine: beside the tests' own programs (the
# gallery's workers take gigabytes each), a compile per core in both ran
# the machine out of memory.
side_jobs=$((jobs > 4 ? jobs / 2 : jobs))
# The three builds treat compiler warnings as errors wherever they run, not
# only where CI is set: a warning passed on a developer's machine and failed
# the same commit in CI.
werror=-DZORB_WERROR=ON
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$werror"

# The test programs of everything that reads outside input: files, the
# keychain, the network transports, the wire schema, the backend, the
# session, the conversation store and markdown; the realtime voice events,
# the image feed, answer cards, the companions' configuration JSON, the
# share and widget hand-off with the Live Activity files, the app socket,
# and media, sound and picture files. (The companions' dialogue JSON is
# fuzzed under the same sanitizers instead: the test program of its folder
# would bring the app's shell and the companions' animation into this build.)
sanitized_tests=(platform_foundation_tests platform_keychain_tests platform_rpc_tests platform_http_tests
  api_schema_tests api_schema_services_tests api_backend_tests app_session_tests app_chat_tests
  platform_markdown_tests app_markdown_tests app_markdown_pipeline_tests
  platform_websocket_tests app_voice_realtime_tests app_imagegen_tests app_cards_tests app_cards_kinds_sports_data_tests
  app_companions_config_tests extensions_handoff_tests extensions_share_tests
  extensions_widget_tests platform_activities_tests platform_appchannel_tests platform_media_tests
  platform_audio_tests platform_image_tests)
# The sanitized build runs while the main build's tests do, at the lowest
# priority: it takes the cores the tests leave idle while they wait, and little
# more. Its tests start once it is built, beside the main build's last ones.
# The programs' own tests (zorb.*, devbackend.*, widgethost.*) run in the main
# build only; leaks that libraries keep on purpose until exit are listed in
# tests/lsan.supp. Its output is shown once the main build's tests are done;
# it runs in a process group of its own, stopped with the script.
mkdir -p "$sanitized"
sanitized_build_failed=90  # the exit status of the group when its build fails
sanitized_output=$sanitized/test-output.txt
set -m
(
  nice -n 19 cmake -S "$root" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=Check -DZORB_SANITIZE=ON "$werror" \
    -DZORB_BUILD_BENCHMARKS=OFF "-DZORB_SANITIZED_TESTS=$(IFS=';'; echo "${sanitized_tests[*]}")" >/dev/null || exit "$sanitized_build_failed"
  nice -n 19 cmake --build "$sanitized" --parallel "$side_jobs" --target "${sanitized_tests[@]}" || exit "$sanitized_build_failed"
  cd "$sanitized"
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" ctest --output-on-failure \
    --parallel "$jobs" --timeout 300 -E '^(zorb|devbackend|widgethost)[.]'
) < /dev/null > "$sanitized_output" 2>&1 &
sanitized_run=$!
# The fuzz targets are built the same way, at the lowest priority, in a
# process group of their own; they run once the tests are done.
mkdir -p "$fuzzing"
fuzz_build_output=$fuzzing/build-output.txt
(
  nice -n 19 cmake -S "$root" -B "$fuzzing" -G Ninja -DCMAKE_BUILD_TYPE=Check "$werror" -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DZORB_FUZZ=ON -DZORB_BUILD_TESTS=OFF -DZORB_BUILD_BENCHMARKS=OFF >/dev/null &&
    nice -n 19 cmake --build "$fuzzing" --parallel "$side_jobs" --target zorb_fuzzers
) < /dev/null > "$fuzz_build_output" 2>&1 &
fuzz_build=$!
set +m
trap 'kill -- "-$sanitized_run" "-$fuzz_build" 2>/dev/null || true' EXIT

# The tests share as many CPU slots as the build runs compiles at once; those
# that mostly wait in real time take none, so that up to twice as many tests
# run side by side (ZORB_TEST_CPU in cmake/ZorbTargets.cmake).
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cpus": [{"id": "0", "slots": %d}]}]}\n' "$jobs" \
  > "$build/test-cpus.json"
(cd "$build" && ctest --output-on-failure --parallel "$((2 * jobs))" --resource-spec-file "$build/test-cpus.json" \
  --timeout 300)

status=0
wait "$sanitized_run" || status=$?
cat "$sanitized_output"
if [ "$status" -eq "$sanitized_build_failed" ]; then
  echo "test.sh: the sanitized build failed" >&2
  exit 1
elif [ "$status" -ne 0 ]; then
  echo "test.sh: the sanitized tests failed" >&2
  exit "$status"
fi

if ! wait "$fuzz_build"; then
  cat "$fuzz_build_output"
  echo "test.sh: the fuzz targets' build failed" >&2
  exit 1
fi
bash "$root/scripts/fuzz.sh" "$fuzzing" "$fuzz_seconds" "$jobs"
