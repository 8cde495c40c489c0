#!/usr/bin/env bash
# Makes the sounds of catch.kls: a short square-wave blip with sox, and a
# looping music-box melody as a standard MIDI file (make_tune.py).
set -euo pipefail
cd "$(dirname "$0")"
sox -n -r 22050 -b 16 -c 1 blip.wav synth 0.12 square 880 fade 0 0.12 0.08 vol 0.5
python3 make_tune.py
