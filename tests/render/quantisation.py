#!/usr/bin/python3
"""quantisation.py make IN.wav | check CASE IN.wav OUT.wav

The rounding error of the render tool's integer outputs, as a sound property. `make` writes a quiet
tone (-95 dBFS, about half a 16-bit step) as a mono float WAV; rendered with the effect switched
off, the output is that tone after the output's rounding, so OUT - IN is the error the output
format adds. `check` holds it against the limits of CASE and prints what it measured.
"""
import cmath
import math
import struct
import sys

RATE = 44100
TONE_HZ = 997.0        # shares no period with the rate: every rounding pattern gets its turn
TONE_DBFS = -95.0
SECONDS = 1.0
FFT_SIZE = 16384
BANDS = 16             # the error's spectrum in equal bands of frequency

# Acceptable limits, per case: the spread between the loudest and the quietest band (dB), the
# level of the whole error (dBFS, RMS) and its largest sample (in steps of the output).
LIMITS = {
    # Triangular dither: a steady hiss of a quarter step squared (-96.3 dBFS), the same in every band.
    "dithered16": {"bits": 16, "spread": (0.0, 3.0), "rms": (-97.5, -95.0), "peak_steps": (0.0, 2.0)},
    # Plain rounding of a tone this quiet: the error follows the tone, its harmonics stand out.
    "undithered16": {"bits": 16, "spread": (10.0, 200.0), "rms": (-110.0, -90.0), "peak_steps": (0.0, 0.5)},
    # 24 bits: rounded, never more than half a step off.
    "plain24": {"bits": 24, "spread": (0.0, 200.0), "rms": (-200.0, -140.0), "peak_steps": (0.0, 0.5)},
}


def write_float_wav(path, samples):
    data = struct.pack("<%df" % len(samples), *samples)
    fmt = struct.pack("<HHIIHHH", 3, 1, RATE, RATE * 4, 4, 32, 0)
    fact = struct.pack("<I", len(samples))
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"fact" + struct.pack("<I", 4) + fact +
            b"data" + struct.pack("<I", len(data)) + data)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def read_wav(path):
    """A mono WAV's samples in full-scale units: 32-bit float, or 16/24-bit PCM."""
    with open(path, "rb") as f:
        raw = f.read()
    at, tag_format, bits, channels = 12, None, None, None
    while at + 8 <= len(raw):
        tag, size = raw[at:at + 4], struct.unpack("<I", raw[at + 4:at + 8])[0]
        body = raw[at + 8:at + 8 + size]
        if tag == b"fmt ":
            tag_format, channels = struct.unpack("<HH", body[:4])
            bits = struct.unpack("<H", body[14:16])[0]
        elif tag == b"data":
            if channels != 1:
                raise SystemExit("%s: %s channels, not 1" % (path, channels))
            if tag_format == 3:
                return list(struct.unpack("<%df" % (len(body) // 4), body))
            step = bits // 8
            full = float(1 << (bits - 1))
            return [int.from_bytes(body[i:i + step], "little", signed=True) / full
                    for i in range(0, len(body) - step + 1, step)]
        at += 8 + size + (size & 1)
    raise SystemExit("no audio in " + path)


def fft(values):
    n = len(values)
    if n == 1:
        return list(values)
    even, odd = fft(values[0::2]), fft(values[1::2])
    turn = [cmath.exp(-2j * math.pi * k / n) * odd[k] for k in range(n // 2)]
    return [even[k] + turn[k] for k in range(n // 2)] + [even[k] - turn[k] for k in range(n // 2)]


def measure(error):
    start = (len(error) - FFT_SIZE) // 2
    window = [0.5 - 0.5 * math.cos(2 * math.pi * i / FFT_SIZE) for i in range(FFT_SIZE)]
    spectrum = fft([error[start + i] * window[i] for i in range(FFT_SIZE)])
    power = [abs(x) ** 2 for x in spectrum[1:FFT_SIZE // 2]]
    per_band = len(power) // BANDS
    bands = [sum(power[b * per_band:(b + 1) * per_band]) for b in range(BANDS)]
    quietest = min(bands)
    spread = math.inf if quietest <= 0 else 10 * math.log10(max(bands) / quietest)
    rms = math.sqrt(sum(e * e for e in error) / len(error))
    return spread, (20 * math.log10(rms) if rms > 0 else -math.inf), max(abs(e) for e in error)


def main():
    if sys.argv[1:2] == ["make"] and len(sys.argv) == 3:
        amplitude = 10 ** (TONE_DBFS / 20)
        write_float_wav(sys.argv[2], [amplitude * math.sin(2 * math.pi * TONE_HZ * i / RATE)
                                      for i in range(int(SECONDS * RATE))])
        return
    if sys.argv[1:2] != ["check"] or len(sys.argv) != 5 or sys.argv[2] not in LIMITS:
        raise SystemExit(__doc__)
    limits = LIMITS[sys.argv[2]]
    tone, rendered = read_wav(sys.argv[3]), read_wav(sys.argv[4])
    if len(rendered) < len(tone):
        raise SystemExit("the output is shorter than the input")
    error = [r - t for t, r in zip(tone, rendered)]
    spread, rms_db, peak = measure(error)
    peak_steps = peak * (1 << (limits["bits"] - 1))
    measured = {"spread": spread, "rms": rms_db, "peak_steps": peak_steps}
    print("band spread %.2f dB, error %.2f dBFS RMS, largest %.3f steps" % (spread, rms_db, peak_steps))
    outside = [k for k, (low, high) in ((k, limits[k]) for k in measured) if not low <= measured[k] <= high]
    if outside:
        raise SystemExit("outside the limits of %s: %s" % (sys.argv[2], ", ".join(outside)))


if __name__ == "__main__":
    main()
