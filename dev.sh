#!/usr/bin/env bash
# Developer entry point: installs what is missing, builds, then plays, tests or benchmarks.
#   ./dev.sh play    build and play in a window (a headless demo run when there is no display)
#   ./dev.sh test    build and run the whole test suite (the game compiled plainly, every test under ASan+UBSan,
#                    the threaded ones under TSan)
#   ./dev.sh test quick   build and run the plain suite without the slow tests (the edit loop)
#   ./dev.sh bench   build and run the benchmarks
#   ./dev.sh fuzz [seconds]   build the fuzz targets with clang-16's libFuzzer and run each for a while (default 60 s)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake pkg-config
  librecast-dev nlohmann-json3-dev libssl-dev libsqlite3-dev
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libglm-dev libstb-dev libfreetype-dev
  libgl1-mesa-dri libegl-dev libegl1-mesa-dev xvfb xauth fonts-wqy-microhei xdotool openbox fonts-quicksand
  libgtest-dev libgmock-dev libbenchmark-dev openssl python3 ninja-build lld)

JOBS=$(nproc 2>/dev/null || echo 2)
# Twice as many tests as cores: many of them spend their time waiting (on a lock, a child game, a real-time window).
CTEST_JOBS=$((JOBS * 2))
# Another install holding the package manager's lock (unattended upgrades, a second dev.sh) is waited for, up to ten
# minutes, instead of failing at once.
APT_WAIT=(-o DPkg::Lock::Timeout=600)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get "${APT_WAIT[@]}" update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${APT_WAIT[@]}" install -y "${missing[@]}"
}

build() { # build <dir> [--target T] [cmake args...]
  local dir=$1; shift
  local target=()
  if [ "${1:-}" = "--target" ]; then target=(--target "$2"); shift 2; fi
  # Ninja schedules the whole build at once (a layer's sources compile while the one below still links) and lld links
  # the big test executables in a fraction of the default linker's time. A folder made by another generator is
  # configured afresh.
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  # Warnings are errors here (and so in CI); plain CMake builds only warn. -O2: the level the play and bench
  # measurements so far were taken at.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DNIGHTCAP_WERROR=ON "${LLD_FLAGS[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS" "${target[@]}"
}
LLD_FLAGS=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
  -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld)

# run_ctest <build dir> [ctest args...]: the suite once, without repeats, so a test that fails is seen. Only a failed
# window test (label `window`: a real-time game under Xvfb, which a loaded machine can make miss a beat) runs again,
# up to three times in all; any other failure fails the run at once. Every retried test is named at the end.
RETRIED_TESTS=()
name_retried_tests() {
  [ ${#RETRIED_TESTS[@]} -eq 0 ] && return 0
  echo "Window tests that failed and were run again:"
  printf '  %s\n' "${RETRIED_TESTS[@]}"
}
trap name_retried_tests EXIT
run_ctest() {
  local dir=$1; shift
  local failed_log=$dir/Testing/Temporary/LastTestsFailed.log
  rm -f "$failed_log"
  if (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$CTEST_JOBS" "$@"); then return 0; fi
  [ -s "$failed_log" ] || return 1
  local window_tests name others=() failed=()
  window_tests=$(cd "$dir" && ctest -N -L window "$@" | sed -n 's/^ *Test *#[0-9]*: //p')
  while IFS=: read -r _ name; do
    if grep -Fxq -- "$name" <<<"$window_tests"; then failed+=("$name"); else others+=("$name"); fi
  done <"$failed_log"
  if [ ${#others[@]} -gt 0 ]; then
    echo "Failed (not retried): ${others[*]}" >&2
    return 1
  fi
  local attempt
  for attempt in 2 3; do
    for name in "${failed[@]}"; do RETRIED_TESTS+=("$name ($dir, attempt $attempt)"); done
    echo "== $dir: running again (attempt $attempt of 3): ${failed[*]}"
    if (cd "$dir" && ctest --output-on-failure --rerun-failed "$@"); then return 0; fi
    failed=()
    while IFS=: read -r _ name; do failed+=("$name"); done <"$failed_log"
  done
  return 1
}

# The report's milestones as a table in the order they were reached (by simulated second; those not reached, "-",
# last), then the stuck guests, the wall time and what "-" means.
print_milestones() {
  python3 - "$1" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
m = report.get("milestones", {})
rows = [("guide: " + k, v) for k, v in m.get("guide", {}).items()]
rows += [("first waiter hired", m.get("firstWaiterHired")), ("every seat unlocked", m.get("allSeatsUnlocked"))]
rows += [("upgrade maxed: " + k, v) for k, v in m.get("upgradesMaxed", {}).items()]
rows += [("every upgrade maxed", m.get("allUpgradesMaxed"))]
# Stable: milestones of the same second, and the ones not reached, keep the report's order.
rows.sort(key=lambda row: (row[1] is None, row[1] if row[1] is not None else 0))
print("%-36s %10s" % ("milestone", "sim s"))
for name, at in rows:
    print("%-36s %10s" % (name, "-" if at is None else "%.1f" % at))
stuck = report.get("stuckGuests", {}).get("count", 0)
print("%-36s %10s" % ("stuck guests", stuck))
print("%-36s %10.2f" % ("wall seconds", report.get("wallSeconds", 0)))
print('"-": not reached within the run (seed %s)' % report.get("seed", "?"))
PY
}

cmd=${1:-play}
shift || true
case "$cmd" in
  play)
    install_missing
    build build -DNIGHTCAP_BUILD_TESTS=OFF -DNIGHTCAP_BUILD_BENCH=OFF
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      exec ./build/nightcap "$@"
    else
      echo "No display: the bot plays one simulated hour headless, from a fresh data folder."
      play_dir=$(mktemp -d)
      trap 'rm -rf "$play_dir"' EXIT
      # Seed 1 unless one is given after "play": the same game each time, so the table compares from build to build.
      ./build/nightcap --headless --autoplay --seconds 3600 --seed 1 --data-dir "$play_dir/data" \
        --report "$play_dir/report.json" "$@"
      print_milestones "$play_dir/report.json"
      cat "$play_dir/report.json"
    fi
    ;;
  test)
    scope=${1:-all}
    if [ "$scope" != all ] && [ "$scope" != quick ]; then
      echo "usage: ./dev.sh test [quick]" >&2
      exit 2
    fi
    install_missing
    # The software rasteriser would start a thread per core in every window and picture test.
    export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
    # The test builds favour compile time and a short run: the tests' own sources at -O0 (NIGHTCAP_TEST_CXX_FLAGS), the
    # game they drive at -O1 (an unoptimised game made the end-to-end runs ten times longer), line tables for the
    # sanitizer builds. Play and bench keep -O2 in build/.
    # The plain build compiles every game source on its own and without the precompiled header, so a missing include
    # fails there; the sanitizer builds batch sources and keep the precompiled header, which saves minutes on a small
    # machine.
    plain=(build-test -DNIGHTCAP_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELEASE="-O1" -DNIGHTCAP_TEST_CXX_FLAGS="-O0"
      -DNIGHTCAP_UNITY_BUILD=OFF -DNIGHTCAP_GAME_PCH=OFF)
    if [ "$scope" = quick ]; then
      build "${plain[@]}"
      # The edit loop leaves the long end-to-end runs and the real-time window tests to the full run.
      run_ctest build-test -LE 'slow|window'
      exit 0
    fi
    # The full run: the game compiled plainly (the include check), then every test once under ASan+UBSan, and the
    # threaded ones under TSan. The plain suite would repeat the same tests without the checks, so it is left to the
    # edit loop.
    build "${plain[0]}" --target nightcap "${plain[@]:1}"
    # The game's code is checked by ASan and UBSan; the tests' own sources by ASan alone: UBSan's checks on gtest's
    # macros were a third of the build, and the game code they call is instrumented either way.
    build build-asan -DNIGHTCAP_SANITIZE=address -DNIGHTCAP_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1" \
      -DNIGHTCAP_TEST_CXX_FLAGS="-O0 -fno-sanitize=undefined" -DNIGHTCAP_UNITY_BUILD=ON
    # The window tests run here too; what Mesa's driver and libdbus keep for the process is not ours to free.
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 run_ctest build-asan
    build build-tsan --target nightcap_threaded_tests_ctest -DNIGHTCAP_SANITIZE=thread -DNIGHTCAP_BUILD_BENCH=OFF \
      -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1" -DNIGHTCAP_TEST_CXX_FLAGS="-O0" -DNIGHTCAP_UNITY_BUILD=ON
    (cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
      ctest --output-on-failure --no-tests=error -j "$CTEST_JOBS" -L threaded)
    ;;
  bench)
    install_missing
    build build -DNIGHTCAP_BUILD_TESTS=OFF
    # Every program runs even when one fails (a failed check, an abort): they are named at the end, and the run
    # fails then.
    failed_benches=()
    for b in build/bench/*_bench; do
      [ -x "$b" ] || continue
      echo "== $b"
      if ! "$b" "$@"; then
        echo "== $b failed" >&2
        failed_benches+=("${b##*/}")
      fi
    done
    if [ ${#failed_benches[@]} -gt 0 ]; then
      echo "Benchmark programs that failed: ${failed_benches[*]}" >&2
      exit 1
    fi
    ;;
  fuzz)
    seconds=${1:-60}
    case "$seconds" in
      ''|*[!0-9]*) echo "usage: ./dev.sh fuzz [seconds]" >&2; exit 2 ;;
    esac
    install_missing
    # libFuzzer needs clang; Debian 12's clang 14 cannot compile the sources, clang 16 can. Only this command needs it.
    fuzz_missing=()
    for p in clang-16 libclang-rt-16-dev; do
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || fuzz_missing+=("$p")
    done
    if [ ${#fuzz_missing[@]} -gt 0 ]; then
      sudo=""
      [ "$(id -u)" -ne 0 ] && sudo="sudo"
      $sudo apt-get "${APT_WAIT[@]}" update
      DEBIAN_FRONTEND=noninteractive $sudo apt-get "${APT_WAIT[@]}" install -y "${fuzz_missing[@]}"
    fi
    # Coverage and sanitizers on every library; only the targets link libFuzzer (tests/fuzz/CMakeLists.txt).
    cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++-16 \
      -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
      -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g" -DNIGHTCAP_BUILD_FUZZ=ON -DNIGHTCAP_BUILD_TESTS=OFF -DNIGHTCAP_BUILD_BENCH=OFF \
      >/dev/null
    cmake --build build-fuzz -j "$JOBS" --target fuzz_targets
    summary=()
    status=0
    # The targets of the sources, so a binary left from a renamed target is not run.
    for source in tests/fuzz/*Fuzz.cpp; do
      name=${source##*/}
      name=${name%Fuzz.cpp}
      target=build-fuzz/tests/fuzz/fuzz_$name
      # The committed seeds stay as they are: the run grows a corpus of its own under build-fuzz.
      work=build-fuzz/corpus/$name
      findings=build-fuzz/findings/$name
      mkdir -p "$work" "$findings"
      log=build-fuzz/$name.log
      echo "== $name: $seconds s"
      set +e
      NIGHTCAP_RES_DIR="$PWD/res" ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
        "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
        -dict=tests/fuzz/Json.dict -artifact_prefix="$findings/" "$work" "tests/fuzz/corpus/$name" >"$log" 2>&1
      rc=$?
      set -e
      runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
      found=$(find "$findings" -type f | wc -l)
      summary+=("$(printf '%-16s %12s runs %4s findings  (exit %s, log %s)' "$name" "${runs:-?}" "$found" "$rc" "$log")")
      if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then status=1; fi
    done
    printf '%s\n' "${summary[@]}"
    [ "$status" -eq 0 ] || echo "Findings are under build-fuzz/findings/<target>/: replay one with build-fuzz/tests/fuzz/fuzz_<target> <file>, then add it to tests/fuzz/corpus/<target>/ with the fix." >&2
    exit "$status"
    ;;
  *)
    echo "usage: ./dev.sh play|test [quick]|bench|fuzz [seconds]" >&2
    exit 2
    ;;
esac
