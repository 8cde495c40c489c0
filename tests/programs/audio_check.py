#!/usr/bin/env python3
"""Compares a run's --audio-out file with the samples that the mixing rules
give for the sounds a program plays.

    audio_check.py NAME.audio RECORDED.wav

NAME.audio, one statement a line (# starts a comment):
    frames N                      the recording holds N frames
    sound NAME FILE.wav           a PCM source, relative to the .audio file
    play NAME at F [volume V] [balance B] [speed S] [loops N] [until G]
                                  a channel that starts at output frame F and
                                  is stopped at frame G (default: never);
                                  loops outside 1..100000 play for ever
    gap at F frames N             the device stood still (paused) for N
                                  frames from frame F: silence there, and
                                  everything from F on comes N frames later
Plays are mixed in the order given (the engine's channel order), each sum
clipped to -32767..32767 as it is made; everything else is silence.
"""
import math
import os
import struct
import sys
import wave


def read_source(path):
    with wave.open(path, "rb") as w:
        return {
            "rate": w.getframerate(),
            "channels": w.getnchannels(),
            "bits": w.getsampwidth() * 8,
            "data": w.readframes(w.getnframes()),
        }


def clip(value):
    return max(-32767, min(32767, value))


def sample16(data, at):
    return struct.unpack_from("<h", data, at)[0]


def read_frame(src, index):
    """(left, right) at byte index; None for a side outside the data;
    None for the whole frame when neither side is inside."""
    data, length = src["data"], len(src["data"])
    if src["channels"] == 1 and src["bits"] == 8:
        if index >= length:
            return None
        v = (data[index] - 128) * 256
        return v, v
    if src["channels"] == 1:
        at = index & ~1
        if at >= length - 1:
            return None
        v = sample16(data, at)
        return v, v
    if src["bits"] == 8:
        left = (data[index & ~1] - 128) * 256 if (index & ~1) < length else None
        right = (data[index | 1] - 128) * 256 if (index | 1) < length else None
    else:
        at = index & ~3
        left = sample16(data, at) if at < length - 1 else None
        right = sample16(data, at + 2) if at + 2 < length - 1 else None
    if left is None and right is None:
        return None
    return left, right


def mix(out, src, start, stop, volume, balance, speed, loops):
    length = len(src["data"])
    b = max(-1.0, min(1.0, balance))
    v = min(abs(volume), 1.0)
    left_gain = v * (1 - b) if b > 0 else v
    right_gain = v if b > 0 else v * (1 + b)
    bytes_per_second = src["rate"] * src["channels"] * (src["bits"] // 8)
    step = min(abs(speed) * bytes_per_second / 22050, float(length))
    if loops < 1 or loops > 100000:
        loops = math.inf
    position = 0.0
    frame = start
    while frame < min(stop, len(out) // 2):
        index = round(position)  # Python rounds half to even, as the mixer
        read = read_frame(src, index)
        if read is None:
            loops -= 1
            if index == 0 or loops < 1:
                return
            position = 0.0
            continue
        left, right = read
        if left is not None:
            out[2 * frame] = clip(out[2 * frame] + round(left_gain * left))
        if right is not None:
            out[2 * frame + 1] = clip(out[2 * frame + 1] + round(right_gain * right))
        frame += 1
        position += step
        if round(position) >= length:
            loops -= 1
            if loops < 1:
                return
            position = 0.0


def main():
    description_path, recorded_path = sys.argv[1], sys.argv[2]
    base = os.path.dirname(os.path.abspath(description_path))
    sources, plays, gaps, frames = {}, [], [], None
    for number, line in enumerate(open(description_path), 1):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        if words[0] == "frames":
            frames = int(words[1])
        elif words[0] == "sound":
            sources[words[1]] = read_source(os.path.join(base, words[2]))
        elif words[0] == "play":
            options = dict(zip(words[2::2], words[3::2]))
            plays.append({
                "sound": sources[words[1]],
                "start": int(options["at"]),
                "stop": int(options.get("until", 1 << 62)),
                "volume": float(options.get("volume", 1)),
                "balance": float(options.get("balance", 0)),
                "speed": float(options.get("speed", 1)),
                "loops": int(options.get("loops", 1)),
            })
        elif words[0] == "gap":
            options = dict(zip(words[1::2], words[2::2]))
            gaps.append((int(options["at"]), int(options["frames"])))
        else:
            sys.exit(f"{description_path}:{number}: unknown statement {words[0]}")
    with wave.open(recorded_path, "rb") as w:
        if (w.getframerate(), w.getnchannels(), w.getsampwidth()) != (22050, 2, 2):
            sys.exit(f"{recorded_path}: not 22050 Hz 16-bit stereo")
        count = w.getnframes()
        recorded = list(struct.unpack(f"<{2 * count}h", w.readframes(count)))
    if frames is not None and count != frames:
        sys.exit(f"{recorded_path}: {count} frames, expected {frames}")
    expected = [0] * (2 * count)
    for p in plays:
        mix(expected, p["sound"], p["start"], p["stop"], p["volume"], p["balance"],
            p["speed"], p["loops"])
    # In order: each gap's frame is on the recording's time line, after the gaps before it.
    for at, length in sorted(gaps):
        expected[2 * at:2 * at] = [0] * (2 * length)
    del expected[2 * count:]
    for i, (want, got) in enumerate(zip(expected, recorded)):
        if want != got:
            side = "left" if i % 2 == 0 else "right"
            sys.exit(f"{recorded_path}: frame {i // 2} {side}: {got}, expected {want}")
    print(f"audio ok: {count} frames")


if __name__ == "__main__":
    main()
