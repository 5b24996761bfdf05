#!/usr/bin/env python3
"""same_samples.py A.wav B.wav: whether two 32-bit float WAV files hold the same samples, bit for
bit (the headers may differ: Ardour writes a broadcast-wave chunk). Prints where they differ."""
import struct
import sys


def samples(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    at, fmt, body = 12, None, None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        chunk = data[at + 8:at + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", chunk[:16])
        elif tag == b"data":
            body = chunk
        at += 8 + size + (size & 1)
    if not fmt or body is None:
        sys.exit(f"{path}: no fmt or data chunk")
    code, channels, rate, _, _, bits = fmt
    if bits != 32 or code not in (3, 0xFFFE):
        sys.exit(f"{path}: not 32-bit float ({code}, {bits} bits)")
    return channels, rate, body


a, b = samples(sys.argv[1]), samples(sys.argv[2])
if a[:2] != b[:2]:
    sys.exit(f"channels/rate differ: {a[:2]} against {b[:2]}")
if len(a[2]) != len(b[2]):
    sys.exit(f"lengths differ: {len(a[2]) // 4 // a[0]} against {len(b[2]) // 4 // b[0]} frames")
if a[2] != b[2]:
    first = next(i for i in range(0, len(a[2]), 4) if a[2][i:i + 4] != b[2][i:i + 4]) // 4
    count = sum(a[2][i:i + 4] != b[2][i:i + 4] for i in range(0, len(a[2]), 4))
    sys.exit(f"{count} samples differ, the first at frame {first // a[0]}, channel {first % a[0]}")
print(f"same {len(a[2]) // 4 // a[0]} frames, {a[0]} channels, bit for bit")
