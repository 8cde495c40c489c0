#!/usr/bin/env python3
"""Writes tune.mid: a short looping melody on a music box, one track."""
import struct

def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)

TICKS = 96  # per quarter note
notes = [60, 64, 67, 72, 67, 64, 62, 65, 69, 74, 69, 65]
track = bytearray()
track += vlq(0) + bytes([0xFF, 0x51, 3]) + (500000).to_bytes(3, "big")  # 120 bpm
track += vlq(0) + bytes([0xC0, 10])                                     # music box
for n in notes:
    track += vlq(0) + bytes([0x90, n, 90])
    track += vlq(TICKS // 2) + bytes([0x80, n, 0])
track += vlq(0) + bytes([0xFF, 0x2F, 0])
with open("tune.mid", "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS))
    f.write(b"MTrk" + struct.pack(">I", len(track)) + track)
