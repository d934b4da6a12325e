#!/usr/bin/env bash
# Makes resources/sound/notify.wav, the end-of-run chime: two soft bell tones (A5 then E6) that
# fade out, mono, 22050 Hz, 16-bit, under a second. Needs the ffmpeg tool.
set -euo pipefail
cd "$(dirname "$0")/.."
ffmpeg -hide_banner -loglevel error -y -f lavfi \
  -i "aevalsrc='0.45*sin(2*PI*880*t)*exp(-5*t)+0.35*sin(2*PI*1318.51*t)*exp(-6*(t-0.14))*gte(t,0.14)+0.08*sin(2*PI*2637.02*t)*exp(-9*(t-0.14))*gte(t,0.14)':s=22050:d=0.9" \
  -af "afade=t=in:d=0.004,afade=t=out:st=0.75:d=0.15" \
  -ac 1 -c:a pcm_s16le -map_metadata -1 -fflags +bitexact resources/sound/notify.wav
