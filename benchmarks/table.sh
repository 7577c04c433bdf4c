#!/usr/bin/env bash
# Builds the release preset and reports the headline figures, each with its
# target: medians of repeated runs on one pinned core.
#
#   benchmarks/table.sh            core 0, 5 repetitions
#   CORE=3 REPETITIONS=9 benchmarks/table.sh
#
# On a machine that other work loads, the medians move with the load: read
# them against the same run's own peers (memset, the first rows) rather
# than against figures taken elsewhere.
set -euo pipefail

cd "$(dirname "$0")/.."
CORE=${CORE:-0}
REPETITIONS=${REPETITIONS:-5}
BIN=build/release/benchmarks

cmake --preset release >/dev/null
cmake --build --preset release -j "${JOBS:-4}" \
	--target message_bench messaging_bench layout_bench drawing_bench >/dev/null

PIN=()
if command -v taskset >/dev/null; then
	PIN=(taskset -c "$CORE")
fi

# run <program> <filter> [core list]: the console output of the medians.
run() {
	local pin=("${PIN[@]}")
	if [ $# -ge 3 ] && [ ${#pin[@]} -gt 0 ]; then
		pin=(taskset -c "$3")
	fi
	"${pin[@]}" "$BIN/$1" --benchmark_filter="$2" --benchmark_repetitions="$REPETITIONS" \
		--benchmark_report_aggregates_only=true 2>/dev/null | grep '_median'
}

# counter <lines> <benchmark> <name>: one counter of one median line.
counter() {
	echo "$1" | awk -v b="$2" -v c="$3" '$1 == b "_median" || $1 == b "/real_time_median" {
		for (i = 1; i <= NF; i++) if (index($i, c "=") == 1) { sub(c "=", "", $i); print $i } }'
}

# column <lines> <benchmark>: the wall time column of one median line.
column() {
	echo "$1" | awk -v b="$2" '$1 == b "_median" { print $2 " " $3 }'
}

message=$(run message_bench 'BM_Record')
layout=$(run layout_bench 'BM_FlatRelayout/(1000|10000)$|BM_DeepAddOneShown')
drawing=$(run drawing_bench 'FullRedraw/10000|MemsetFramebuffer/10000')
messaging=$(run messaging_bench 'BM_SendMessageBetweenLoopers')
messaging2=""
if [ ${#PIN[@]} -gt 0 ]; then
	messaging2=$(run messaging_bench 'BM_SendMessageBetweenLoopers' "$CORE,$((CORE + 1))")
fi

row() { printf '%-58s %-22s %s\n' "$1" "$2" "$3"; }
row "Work" "Lumo" "Target"
row "build + flatten one record, 10,000 in one message" \
	"$(counter "$message" BM_RecordBuildFlatten per_record)/record" "<= 200 ns"
row "  the same, 10,000 separate messages" \
	"$(counter "$message" BM_RecordBuildFlattenSeparate per_record)/record" ""
row "flattened size of the record" \
	"$(counter "$message" BM_RecordBuildFlatten bytes_per_record) B" "<= 299 B (1.2 x msgpack)"
row "unflatten it, to a message one can Find in" \
	"$(counter "$message" BM_RecordUnflattenFind per_record)/record" "<= 180 ns"
row "  the same, 10,000 separate messages" \
	"$(counter "$message" BM_RecordUnflattenSeparate per_record)/record" ""
row "relayout, 7-pixel width change, flat, 1,000 leaves" \
	"$(counter "$layout" BM_FlatRelayout/1000 per_leaf)/leaf" "<= 44.5 ns"
row "relayout, 7-pixel width change, flat, 10,000 leaves" \
	"$(counter "$layout" BM_FlatRelayout/10000 per_leaf)/leaf" "<= 45.3 ns"
row "add one button deep in a 1,000-leaf deep tree, shown" \
	"$(column "$layout" BM_DeepAddOneShown/1000)" "<= 26.8 us"
row "full redraw of a 10,000-view window" \
	"$(counter "$drawing" FullRedraw/10000 per_pixel)/pixel" "<= 0.5 ns"
row "  memset of the framebuffer" \
	"$(counter "$drawing" MemsetFramebuffer/10000 per_pixel)/pixel" ""
row "messages between two loopers, one core" \
	"$(counter "$messaging" BM_SendMessageBetweenLoopers/1000000 items_per_second)" ">= 11.5 M/s"
if [ -n "$messaging2" ]; then
	row "messages between two loopers, two cores" \
		"$(counter "$messaging2" BM_SendMessageBetweenLoopers/1000000 items_per_second)" "stable"
fi
