#!/usr/bin/env bash
# Renders the notification sounds listed in web/src/sounds/clips.txt: each note with sox, the
# notes of a clip joined, then encoded by ffmpeg as AAC in ADTS files under
# web/src/sounds/clips/ (git-ignored; the front-end build packs them). Does nothing when the
# clips are already made from the current list.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

LIST=web/src/sounds/clips.txt
OUT=web/src/sounds/clips
STAMP="$OUT/.stamp"

for tool in sox ffmpeg; do
  command -v "$tool" >/dev/null || { echo "make-sounds: $tool is missing (apt-get install sox ffmpeg)" >&2; exit 1; }
done

want=$( (cat "$LIST" "$0") | sha256sum | cut -c1-64)
[ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$want" ] && exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$OUT"
rm -f "$OUT"/*.aac

while read -r id wave notes length fade; do
  case "$id" in "" | "#"*) continue ;; esac
  parts=()
  index=0
  IFS=, read -ra tones <<<"$notes"
  for tone in "${tones[@]}"; do
    # A tone of two frequencies ("a+b") is a chord of both.
    synth=()
    IFS=+ read -ra freqs <<<"$tone"
    for freq in "${freqs[@]}"; do synth+=("$wave" "$freq"); done
    part="$work/$id-$index.wav"
    sox -q -n -r 44100 -c 1 -b 16 "$part" synth "$length" "${synth[@]}" fade q 0.005 "$length" "$fade" gain -n -6
    parts+=("$part")
    index=$((index + 1))
  done
  sox -q "${parts[@]}" "$work/$id.wav" pad 0 0.05
  ffmpeg -nostdin -loglevel error -y -i "$work/$id.wav" -c:a aac -b:a 64k -f adts "$OUT/$id.aac"
done <"$LIST"

echo "$want" >"$STAMP"
