#!/usr/bin/env bash
# Prints the performance figures of this build next to those of an earlier one, measured side by
# side in the same run (best of N where noisy, alternating the two builds):
#
#   bench/compare.sh BASE_BUILD_DIR [FIGURE...]
#
# BASE_BUILD_DIR holds the other build's `ramkart` (e.g. a Release build of an older commit).
# Figures: race (20-kart headless race, wall ms), idle (pre-race frame, steady work us),
# frame (rendered 20-kart race on one core, steady work ms), memory (peak resident memory).
# Default: all. RUNS (5) sets the best-of count; FRAMES (2400) the rendered runs' length.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
base="${1:?usage: bench/compare.sh BASE_BUILD_DIR [race|idle|frame|memory]...}"
shift
figures=("$@")
[ ${#figures[@]} -eq 0 ] && figures=(race idle frame memory)
new="${NEW_BUILD:-$here/build/release}"
runs="${RUNS:-5}"
frames="${FRAMES:-2400}"
export SDL_AUDIODRIVER=dummy
for b in "$base" "$new"; do
  [ -x "$b/ramkart" ] || { echo "no ramkart in $b" >&2; exit 1; }
done
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$here"  # the game finds assets/ from here

# best_of CMD...: runs the command $runs times, prints the smallest number it printed.
best_of() {
  local best="" v
  for _ in $(seq "$runs"); do
    v="$("$@")"
    if [ -z "$best" ] || awk -v a="$v" -v b="$best" 'BEGIN{exit !(a<b)}'; then best="$v"; fi
  done
  echo "$best"
}
race_ms() {  # $1 build
  "$1/ramkart" --headless --autoplay --ads never --races 1 --seed 5 --cohort NewEnemyCount \
    --data-dir "$(mktemp -d -p "$scratch")" | sed -n 's/.*"wall_ms":\([0-9.]*\).*/\1/p' | head -1
}
idle_us() {
  "$1/ramkart" --headless --frames 600 --stats --data-dir "$(mktemp -d -p "$scratch")" 2>&1 >/dev/null |
    sed -n 's/.*steady frame work \([0-9.]*\) us.*/\1/p' | head -1
}
frame_ms() {
  taskset -c 0 "$1/ramkart" --offscreen --autoplay --cohort NewEnemyCount --seed 5 --frames 900 --stats \
    --data-dir "$(mktemp -d -p "$scratch")" 2>&1 >/dev/null | sed -n 's/.*steady work \([0-9.]*\) ms.*/\1/p' | head -1
}
peak_mb() {  # $1 build, $2 a prefix (pinning, environment; words split on spaces), then the game's arguments
  local b="$1" prefix="$2"
  shift 2
  local out="$scratch/time.txt"
  # shellcheck disable=SC2086
  /usr/bin/time -f %M -o "$out" $prefix "$b/ramkart" "$@" --data-dir "$(mktemp -d -p "$scratch")" >/dev/null 2>&1 || true
  awk '{printf "%.0f", $1 / 1024}' "$out"
}
row() {  # label, base figure, new figure, unit
  awk -v l="$1" -v a="$2" -v b="$3" -v u="$4" \
    'BEGIN{r = (a > 0) ? b / a : 0; printf "%-58s %10s %10s %-3s  x%.2f\n", l, a, b, u, r}'
}
printf "%-58s %10s %10s %-3s  %s\n" "figure" "base" "this" "" "this/base"
for f in "${figures[@]}"; do
  case "$f" in
    race)
      a=""; b=""
      for _ in $(seq "$runs"); do  # alternate, so both see the same load
        x="$(race_ms "$base")"; y="$(race_ms "$new")"
        [ -z "$a" ] || awk -v p="$x" -v q="$a" 'BEGIN{exit !(p<q)}' && a="$x"
        [ -z "$b" ] || awk -v p="$y" -v q="$b" 'BEGIN{exit !(p<q)}' && b="$y"
      done
      row "20-kart headless race, seed 5, wall (best of $runs)" "$a" "$b" ms ;;
    idle)
      row "idle pre-race frame, headless, steady work (best of $runs)" "$(best_of idle_us "$base")" "$(best_of idle_us "$new")" us ;;
    frame)
      row "rendered 20-kart race, 1 core, steady work (best of $runs)" "$(best_of frame_ms "$base")" "$(best_of frame_ms "$new")" ms ;;
    memory)
      race=(--headless --autoplay --ads never --races 1 --seed 5 --cohort NewEnemyCount)
      shown=(--offscreen --autoplay --cohort NewEnemyCount --seed 5 --frames "$frames")
      row "peak memory, headless 20-kart race" "$(peak_mb "$base" "" "${race[@]}")" "$(peak_mb "$new" "" "${race[@]}")" MB
      row "peak memory, rendered race, $frames frames, unpinned" \
        "$(peak_mb "$base" "" "${shown[@]}")" "$(peak_mb "$new" "" "${shown[@]}")" MB
      row "peak memory, rendered race, $frames frames, one core" \
        "$(peak_mb "$base" "taskset -c 0" "${shown[@]}")" "$(peak_mb "$new" "taskset -c 0" "${shown[@]}")" MB
      one="env LP_NUM_THREADS=1 taskset -c 0,1"
      row "peak memory, rendered race, $frames frames, 1 raster thread" \
        "$(peak_mb "$base" "$one" "${shown[@]}")" "$(peak_mb "$new" "$one" "${shown[@]}")" MB ;;
    *) echo "unknown figure $f" >&2; exit 1 ;;
  esac
done
