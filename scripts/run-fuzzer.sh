#!/usr/bin/env bash
# Builds the fuzz preset and fuzzes TextToNumber for the given number of
# seconds (default 60), then for a short while more with very long texts.
# Exits non-zero on any disagreement, crash or sanitizer report; the input
# that caused it is left in build/fuzz/fuzz-artifacts/.
set -euo pipefail
export LC_ALL=C  # byte-wise strings below

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [seconds]" >&2
  exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

cmake --preset fuzz
cmake --build --preset fuzz

build="$root/build/fuzz"
fuzzer="$build/fuzz/text_to_number_fuzz"
# The fuzzer adds what it learns to its corpus: give it a copy, so that the
# seeds in the tree stay as they are.
corpus="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
mkdir -p "$corpus" "$artifacts"
cp "$root"/fuzz/corpus/* "$corpus"/

# A hang (say, a quadratic walk over a long text) is reported as a failure;
# the limit is far above what any input here should take.
common=(-dict="$root/fuzz/text_to_number.dict" -artifact_prefix="$artifacts/"
        -timeout=60 -print_final_stats=1)

"$fuzzer" "${common[@]}" -max_len=4096 -max_total_time="$seconds" "$corpus"

# Texts up to a megabyte. Mutation alone seldom grows an input that far, so
# this pass starts from long seeds made here. What it finds goes to a folder
# of its own, so that the first pass is not slowed down by it.
long_corpus="$build/fuzz-corpus-long"
mkdir -p "$long_corpus"
repeat() {  # TEXT BYTES: TEXT repeated, cut to BYTES bytes
  local text="$1"
  while (( ${#text} < $2 )); do text+="$text"; done
  printf '%s' "${text:0:$2}"
}
mb=1048000
{ repeat ' ' $mb; printf '7'; } >"$long_corpus/blanks"
{ printf '0.'; repeat 0 $mb; printf '1e1048003'; } >"$long_corpus/leading_zeros"
{ repeat $'\xA3\xB0' $mb; printf '\xA3\xB1e-5'; } >"$long_corpus/full_width_zeros"
{ printf '1'; repeat 0 $mb; } >"$long_corpus/overflow"
{ repeat 1234567890 $mb; printf 'd-1048000'; } >"$long_corpus/many_digits"
{ repeat $'\xA1\xA1' $((mb / 2)); printf -- '-'; repeat 9 $((mb / 2)); printf 'D-524288'; } >"$long_corpus/ideographic_blanks"
# Exactly halfway between two doubles, and just above it after a long tail.
{ printf '9007199254740993.'; repeat 0 $mb; } >"$long_corpus/tie"
{ printf '9007199254740993.'; repeat 0 $mb; printf '1'; } >"$long_corpus/above_tie"

"$fuzzer" "${common[@]}" -max_len=1048576 -max_total_time=10 "$long_corpus" "$corpus"
