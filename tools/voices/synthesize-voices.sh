#!/usr/bin/env bash
# Synthesizes every speech atom the cue generator can ask for, in a male and a female
# voice: English with flite, Chinese with espeak-ng (cmn-latn-pinyin), all through sox. Writes OUT/male and OUT/female, each holding the atom
# WAVs (mono, 48 kHz, 16-bit, trimmed, peak-normalised, short fades) and manifest.json.
# The result is deterministic: no dither, no timestamps.
#
# Usage: synthesize-voices.sh OUT_DIR
set -euo pipefail

out="${1:?usage: synthesize-voices.sh OUT_DIR}"
rate=48000
# Mandarin at 200 words a minute: every digit syllable stays within 1.35 eighths at 120 bpm
# (at 165 "ling" and "liang" did not, and their whole bar fell to the sixteenth grid).
chinese_speed=200
# the female English atoms: low rumble off, then a fast compressor that lifts quiet sounds
# (a soft consonant would otherwise fall under the renderer's trim thresholds), then the
# consonants' band around 3 kHz raised, which keeps "time", "fast" and the teens apart
# when they are said faster
female_shaping="highpass 150 compand 0.001,0.02 3:-60,-60,-40,-20,-20,-10,0,-3 -3 -90 0.002 equalizer 3000 1q 6"
# Every English atom is also said faster, for a bar whose words do not fit at the speed
# they were spoken: sox's tempo effect in its speech mode (WSOLA: pitch and voice kept),
# then trimmed and levelled like the atom itself. Its key is the atom's with "@SPEED".
faster_speeds=(1.15 1.3 1.5)

command -v espeak-ng >/dev/null || { echo "espeak-ng is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
command -v flite >/dev/null || { echo "flite is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
command -v sox >/dev/null || { echo "sox is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }

# Chinese numbers as characters and as pinyin with tone digits (1..99).
zh_digit_chars=(零 一 二 三 四 五 六 七 八 九)
zh_digit_pinyin=(ling2 yi1 er4 san1 si4 wu3 liu4 qi1 ba1 jiu3)
zh_number_chars() {
  local n=$1 tens=$(( $1 / 10 )) ones=$(( $1 % 10 )) s=""
  if (( n < 10 )); then echo "${zh_digit_chars[$n]}"; return; fi
  (( tens > 1 )) && s="${zh_digit_chars[$tens]}"
  s="${s}十"
  (( ones > 0 )) && s="${s}${zh_digit_chars[$ones]}"
  echo "$s"
}
zh_number_pinyin() {
  local n=$1 tens=$(( $1 / 10 )) ones=$(( $1 % 10 )) s=""
  if (( n < 10 )); then echo "${zh_digit_pinyin[$n]}"; return; fi
  (( tens > 1 )) && s="${zh_digit_pinyin[$tens]} "
  s="${s}shi2"
  (( ones > 0 )) && s="${s} ${zh_digit_pinyin[$ones]}"
  echo "$s"
}

# One line per atom: key|text shown in the manifest|what the synthesizer reads|language
atom_list() {
  local en_concise=(oh one two three four five six seven eight nine)
  local en_military=(oh one two tree four fife six seven eight niner)
  local zh_military_chars=(洞 幺 两 三 四 五 六 拐 八 勾)
  local zh_military_pinyin=(dong4 yao1 liang3 san1 si4 wu3 liu4 guai3 ba1 gou1)
  local d n
  for d in 0 1 2 3 4 5 6 7 8 9; do
    echo "atom/en/concise/$d|${en_concise[$d]}|${en_concise[$d]}|en"
    echo "atom/en/military/$d|${en_military[$d]}|${en_military[$d]}|en"
    echo "atom/concise/$d|${zh_digit_chars[$d]}|${zh_digit_pinyin[$d]}|zh"
    echo "atom/military/$d|${zh_military_chars[$d]}|${zh_military_pinyin[$d]}|zh"
  done
  # signature numbers and count words; the tens above 30 say a section's number whole
  # ("forty" "two")
  for n in $(seq 1 32) 40 50 60 64 70 80 90; do
    echo "atom/en/timesig/$n|$n|$n|en"
    echo "atom/timesig/$n|$(zh_number_chars "$n")|$(zh_number_pinyin "$n")|zh"
  done
  echo "atom/en/timesig/beat|time|time|en"
  echo "atom/timesig/beat|拍|pai1|zh"
  echo "atom/en/tempo/fast|fast|fast|en"
  echo "atom/en/tempo/slow|slow|slow|en"
  echo "atom/tempo/fast|快|kuai4|zh"
  echo "atom/tempo/slow|慢|man4|zh"
  # Section words (their numbers are spoken with the digit atoms): name|English|Chinese|pinyin
  local section name english chars pinyin
  for section in "intro|intro|前奏|qian2 zou4" "verse|verse|主歌|zhu3 ge1" "prechorus|pre chorus|导歌|dao3 ge1" \
    "chorus|chorus|副歌|fu4 ge1" "postchorus|post chorus|后副歌|hou4 fu4 ge1" "refrain|refrain|叠句|die2 ju4" \
    "bridge|bridge|桥段|qiao2 duan4" "middleeight|middle eight|中段|zhong1 duan4" "hook|hook|记忆点|ji4 yi4 dian3" \
    "solo|solo|独奏|du2 zou4" "interlude|interlude|间奏|jian1 zou4" "instrumental|instrumental|器乐|qi4 yue4" \
    "breakdown|breakdown|减弱|jian3 ruo4" "build|build|渐强|jian4 qiang2" "drop|drop|高潮|gao1 chao2" \
    "break|break|停顿|ting2 dun4" "tag|tag|尾句|wei3 ju4" "turnaround|turnaround|回转|hui2 zhuan3" \
    "vamp|vamp|循环|xun2 huan2" "outro|outro|尾奏|wei3 zou4" "ending|ending|结尾|jie2 wei3" "coda|coda|尾声|wei3 sheng1"; do
    IFS='|' read -r name english chars pinyin <<< "$section"
    echo "atom/en/section/$name|$english|$english|en"
    echo "atom/section/$name|$chars|$pinyin|zh"
  done
  # Arrangement calls (build, break, drop, tag and vamp are said with the section words):
  # name|English|Chinese|pinyin
  local call
  for call in "allin|all in|全体进|quan2 ti3 jin4" "drumsin|drums in|鼓进|gu3 jin4" "drumsout|drums out|鼓停|gu3 ting2" \
    "bassin|bass in|贝斯进|bei4 si1 jin4" "bassout|bass out|贝斯停|bei4 si1 ting2" "bandout|band out|全体停|quan2 ti3 ting2" \
    "stop|stop|停|ting2" "hits|hits|重音|zhong4 yin1" "hold|hold|保持|bao3 chi2" "softly|softly|轻声|qing1 sheng1" \
    "lasttime|last time|最后一遍|zui4 hou4 yi2 bian4" "onemoretime|one more time|再来一遍|zai4 lai2 yi2 bian4" \
    "bigending|big ending|大结尾|da4 jie2 wei3" "keychange|key change|转调|zhuan3 diao4" "keychangeup|key change up|升调|sheng1 diao4" \
    "keychangedown|key change down|降调|jiang4 diao4" "halftime|half time|半速|ban4 su4" "doubletime|double time|倍速|bei4 su4" \
    "acappella|a cappella|清唱|qing1 chang4" "drums|drums|鼓|gu3" "bass|bass|贝斯|bei4 si1" "guitar|guitar|吉他|ji2 ta1" \
    "keys|keys|键盘|jian4 pan2" "vocals|vocals|人声|ren2 sheng1" "horns|horns|铜管|tong2 guan3" "watchme|watch me|看我|kan4 wo3" \
    "repeat|repeat|重复|chong2 fu4"; do
    IFS='|' read -r name english chars pinyin <<< "$call"
    echo "atom/en/call/$name|$english|$english|en"
    echo "atom/call/$name|$chars|$pinyin|zh"
  done
}

# Runs a synthesizer with an empty environment: espeak-ng's Mandarin voice speaks slightly
# differently depending on HOME and XDG_CONFIG_HOME, and speech.pak must come out the
# same on every machine and for every user. espeak-ng also opens a PulseAudio connection
# even when it writes a file, and its first output on a machine where that connection had
# never been made (no ~/.config/pulse yet) came out different, differently each time: the
# engines get a sound server that does not exist, so they never reach a real one.
clean_env() {
  local tool; tool=$(command -v "$1"); shift
  env -i PULSE_SERVER="unix:/nonexistent/tollbell-no-sound-server" "$tool" "$@"
}

# speak TEXT LANG VARIANT ENGLISH_VOICE OUT: raw speech. ENGLISH_VOICE is NAME:STRETCH,
# flite's voice NAME with its durations times STRETCH.
speak() {
  local spoken=$1 lang=$2 variant=$3 english_voice=$4 out=$5
  if [ "$lang" = zh ]; then
    clean_env espeak-ng -v "cmn-latn-pinyin+$variant" -s "$chinese_speed" -w "$out" "$spoken"
    return
  fi
  local name stretch
  IFS=: read -r name stretch <<< "$english_voice"
  clean_env flite -voice "$name" --setf duration_stretch="$stretch" -t "$spoken" -o "$out"
}

# Shape (sox effects, may be empty), trim both ends, resample, level every atom to the same peak.
trim_and_level() {
  local shaping=$3
  # shellcheck disable=SC2086 # the shaping is a list of sox effects
  sox -D "$1" -c 1 "$2" $shaping silence 1 0.005 0.4% reverse silence 1 0.005 0.4% reverse rate -v "$rate" norm -1 2>/dev/null
}

synthesize_voice() {
  local dir=$1 variant=$2 english_voice=$3 english_shaping=$4
  local work; work=$(mktemp -d)
  mkdir -p "$dir"
  local manifest="$dir/manifest.json" first=1
  printf '{"sampleRate": %d, "entries": [' "$rate" > "$manifest"

  while IFS='|' read -r key text spoken lang; do
    local file="${key//\//_}.wav"
    speak "$spoken" "$lang" "$variant" "$english_voice" "$work/raw.wav"
    trim_and_level "$work/raw.wav" "$work/trimmed.wav" "$([ "$lang" = en ] && echo "$english_shaping")"
    # short fades so nothing clicks (on a file: sox needs the length)
    sox -D "$work/trimmed.wav" -b 16 "$dir/$file" fade t 0.003 -0 0.012 2>/dev/null

    [ $first -eq 1 ] || printf ', ' >> "$manifest"
    first=0
    printf '{"key": "%s", "text": "%s", "file": "%s"}' "$key" "$text" "$file" >> "$manifest"

    if [ "$lang" = en ]; then
      local speed
      for speed in "${faster_speeds[@]}"; do
        sox -D "$work/trimmed.wav" "$work/faster.wav" tempo -s "$speed" \
          silence 1 0.005 0.4% reverse silence 1 0.005 0.4% reverse norm -1 2>/dev/null
        sox -D "$work/faster.wav" -b 16 "$dir/${file%.wav}@$speed.wav" fade t 0.003 -0 0.012 2>/dev/null
        printf ', {"key": "%s@%s", "text": "%s", "file": "%s"}' "$key" "$speed" "$text" "${file%.wav}@$speed.wav" >> "$manifest"
      done
    fi
  done < <(atom_list)

  printf ']}\n' >> "$manifest"
  rm -rf "$work"
}

rm -rf "$out"
mkdir -p "$out"
# English voices, speaking rates and shaping, chosen by bench/intelligibility: flite's rms
# for the male pack; flite's slt, a little faster, for the female pack, compressed so that
# its soft consonants (the f of "five", the t of "eight") stand out as much as its vowels.
# slt is spoken at 0.7 of its own length: its words are still shorter than rms's, and at
# 0.6 the faster forms (up to 1.5 times that) were heard as other words.
synthesize_voice "$out/male" m3 rms:0.8 "" &
synthesize_voice "$out/female" f3 slt:0.7 "$female_shaping" &
wait %1 && wait %2
echo "voices written to $out"
