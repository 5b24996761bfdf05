#!/usr/bin/python3
"""draw-program-pictures.py RENDER PLUGIN OUT_DIR: a picture per factory program of how its echo
behaves, drawn from what the render tool makes of an impulse: the level of the repeats over time, in
dBFS. Also prints, per program, the measured echo time, how long the repeats last and the peak of
the built-in demo, as a Markdown table for the README. With --table-only RENDER PLUGIN it measures
and prints the table and draws nothing.
"""
import math
import os
import re
import struct
import subprocess
import sys
import tempfile

RATE = 44100
IMPULSE_AT = 0.01      # seconds of silence before the impulse
IMPULSE_LEVEL = 0.5
WINDOW = 0.01          # seconds per envelope point
FLOOR_DB = -90.0
TOP_DB = 6.0
SPAN_S = 10.0          # seconds: the time axis every picture shares
DECAY_DB = 60.0        # "the repeats last" until they are this far below the first repeat
WIDTH, HEIGHT = 480, 150


def write_float_wav(path, samples):
    data = struct.pack("<%df" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 3, 1, RATE, RATE * 4, 4, 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def read_float_wav(path, settled_at_end):
    """Per channel, a 32-bit float WAV's samples as their distance from where the channel settles at
    the end of a render that died away: a Mic program's preamp leaves a tiny constant, which is not
    part of the echo."""
    with open(path, "rb") as f:
        raw = f.read()
    at, channels = 12, 1
    while at + 8 <= len(raw):
        tag, size = raw[at:at + 4], struct.unpack("<I", raw[at + 4:at + 8])[0]
        body = raw[at + 8:at + 8 + size]
        if tag == b"fmt ":
            channels = struct.unpack("<H", body[2:4])[0]
        elif tag == b"data":
            values = struct.unpack("<%df" % (len(body) // 4), body)
            settled = values[-channels:] if settled_at_end else [0.0] * channels
            return [[abs(values[i + c] - settled[c]) for i in range(0, len(values), channels)]
                    for c in range(channels)]
        at += 8 + size + (size & 1)
    raise SystemExit("no audio in " + path)


def render(tool, plugin, args):
    done = subprocess.run([tool, "--plugin", plugin] + args, capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(done.stderr.strip())
    return done.stderr


def envelope_db(samples):
    step = int(WINDOW * RATE)
    points = []
    for i in range(0, len(samples), step):
        peak = max(samples[i:i + step])
        points.append(20 * math.log10(peak) if peak > 0 else -math.inf)
    return points


def measure(left, samples):
    """Echo time from the left channel (the right one repeats 3 ms later); how long the repeats
    last from both."""
    start = int(IMPULSE_AT * RATE)
    # The first repeat: the loudest moment after the dry impulse, within the longest echo time.
    lo, hi = start + int(0.002 * RATE), start + int(0.2 * RATE)
    first = max(range(lo, hi), key=lambda i: left[i])
    echo_ms = (first - start) * 1000.0 / RATE
    first_db = 20 * math.log10(max(samples[first:first + int(0.004 * RATE)]))
    bound = 10 ** ((first_db - DECAY_DB) / 20)
    last = max((i for i in range(first, len(samples)) if samples[i] > bound), default=first)
    return echo_ms, (last - start) / RATE


def draw(path, title, points):
    import cairo  # only for drawing: the measurements need no more than the standard library

    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, WIDTH, HEIGHT)
    c = cairo.Context(surface)
    left, right, top, bottom = 44, WIDTH - 10, 24, HEIGHT - 22
    c.set_source_rgb(0.97, 0.96, 0.93)
    c.paint()
    c.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    c.set_font_size(11)

    def x_of(t):
        return left + (right - left) * t / SPAN_S

    def y_of(db):
        db = max(FLOOR_DB, min(TOP_DB, db))
        return top + (bottom - top) * (TOP_DB - db) / (TOP_DB - FLOOR_DB)

    c.set_line_width(1)
    c.set_source_rgb(0.82, 0.80, 0.76)
    for db in range(-90, 1, 30):
        c.move_to(left, y_of(db) + 0.5)
        c.line_to(right, y_of(db) + 0.5)
        c.stroke()
    for t in range(0, int(SPAN_S) + 1):
        c.move_to(x_of(t) + 0.5, top)
        c.line_to(x_of(t) + 0.5, bottom)
        c.stroke()
    c.set_source_rgb(0.35, 0.33, 0.30)
    for db in range(-90, 1, 30):
        c.move_to(4, y_of(db) + 4)
        c.show_text("%d dB" % db)
    for t in range(0, int(SPAN_S) + 1):
        # Centred under its line, but kept inside the picture (the last one would be cut).
        label = "%d s" % t
        width = c.text_extents(label).x_advance
        c.move_to(max(2, min(x_of(t) - width / 2, WIDTH - 2 - width)), HEIGHT - 6)
        c.show_text(label)

    c.move_to(x_of(0), y_of(FLOOR_DB))
    for i, db in enumerate(points):
        t = i * WINDOW
        if t > SPAN_S:
            break
        c.line_to(x_of(t), y_of(db))
    c.line_to(x_of(min(SPAN_S, len(points) * WINDOW)), y_of(FLOOR_DB))
    c.close_path()
    c.set_source_rgb(0.80, 0.42, 0.16)
    c.fill()

    c.set_source_rgb(0.75, 0.05, 0.05)
    c.set_dash([4, 3])
    c.move_to(left, y_of(0) + 0.5)
    c.line_to(right, y_of(0) + 0.5)
    c.stroke()
    c.set_dash([])
    c.set_source_rgb(0.1, 0.1, 0.1)
    c.set_font_size(12)
    c.move_to(left, 16)
    c.show_text(title)
    surface.write_to_png(path)


def main():
    table_only = sys.argv[1:2] == ["--table-only"]
    args = sys.argv[2:] if table_only else sys.argv[1:]
    if len(args) != (2 if table_only else 3):
        raise SystemExit(__doc__)
    tool, plugin = args[:2]
    out_dir = None if table_only else args[2]
    listing = subprocess.run([tool, "--plugin", plugin, "--list"], capture_output=True, text=True, check=True)
    programs = [line.split("\t") for line in listing.stdout.splitlines() if not line.startswith("p")]
    if out_dir:
        os.makedirs(out_dir, exist_ok=True)
    rows = ["| program | echo | the repeats last | demo peak |", "|---|---|---|---|"]
    with tempfile.TemporaryDirectory() as work:
        impulse = os.path.join(work, "impulse.wav")
        silence = [0.0] * int(0.1 * RATE)
        write_float_wav(impulse, [0.0] * int(IMPULSE_AT * RATE) + [IMPULSE_LEVEL] + silence)
        for number, name, *_ in programs:
            response = os.path.join(work, "response.wav")
            # Both voices of the box: the right one repeats 3 ms after the left.
            note = render(tool, plugin, ["--program", number, "--stereo", impulse, response])
            capped = "had not died away" in note
            channels = read_float_wav(response, not capped)
            samples = [max(frame) for frame in zip(*channels)]
            echo_ms, lasts = measure(channels[0], samples)
            demo = render(tool, plugin, ["--program", number, "--tail", "0", "--demo", os.path.join(work, "demo.wav")])
            peak = re.search(r"peak ([-+][0-9.]+|-inf) dBFS", demo).group(1)
            slug = re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-")
            if capped:
                lasting = "keeps going (self-oscillates)"
            elif lasts < 1.5 * echo_ms / 1000:
                lasting = "a single repeat"
            else:
                lasting = "%.1f s" % lasts
            if out_dir:
                draw(os.path.join(out_dir, "%s-%s.png" % (number, slug)),
                     "%s  \u00b7  echo %.0f ms  \u00b7  repeats: %s" % (name, echo_ms, lasting),
                     envelope_db(samples))
            rows.append("| %s \"%s\" | %.0f ms | %s | %s dBFS |" % (number, name, echo_ms, lasting, peak))
    print("\n".join(rows))


if __name__ == "__main__":
    main()
