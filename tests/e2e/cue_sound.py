"""Recording what the tool plays and telling whether each cue came out whole.

A Recorder runs parec on the monitor of the fixture's null sink
(tools/pulse-env.sh) as 16-bit mono at the cues' rate. heard_sounds() splits
a recording at its silences; compare() holds one recorded sound against the
samples of the WAVE file it should be: how long it sounds at the file's own
level, and its strongest partials; check_heard() holds a press's recording
against the cues it should sound, one after the other.

A recording and its file are compared with their silences taken out
(sounding()). Under Wine the stream of a process that is not run for some
tens of milliseconds runs dry, and the sound server plays silence until the
rest arrives: the sound comes out whole, only later. What is cut off or skipped is missing from what
sounds, and a sound begun again sounds twice: both still change its length.
"""

import array
import cmath
import math
import os
import struct
import subprocess
import time

RATE = 22050
WINDOW = 221  # 10 ms
# A sound is heard from the first to the last 10 ms window within this of
# the file's loudest window.
HEARD_DB = -30.0
# Quieter than this is silence between sounds (full scale 32768).
SILENCE_LEVEL = 30.0
GAP_S = 0.3
LENGTH_TOLERANCE = 0.10
PARTIALS = 3
PARTIAL_DROP_DB = 6.0  # a recorded partial may be this much weaker, relative to the strongest
RECORD_LATENCY_MS = 50  # parec's fragment
RECORDING_STARTED_BYTES = 2 * RATE // 10  # 100 ms of 16-bit mono
START_BOUND_S = 10


def wave_samples(path):
    """The mono mix of a PCM WAVE file's data at RATE."""
    with open(path, "rb") as file:
        data = file.read()
    at, channels, rate, samples = 12, None, None, None
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = data[at + 8:at + 8 + size]
        if chunk == b"fmt ":
            _, channels, rate = struct.unpack_from("<HHI", body)
        elif chunk == b"data":
            samples = array.array("h")
            samples.frombytes(body)
        at += 8 + size + (size & 1)
    if rate != RATE or samples is None:
        raise ValueError(f"{path}: not 16-bit PCM at {RATE} Hz")
    return [sum(samples[i:i + channels]) / channels for i in range(0, len(samples), channels)]


def raw_samples(path):
    samples = array.array("h")
    with open(path, "rb") as file:
        samples.frombytes(file.read())
    return list(samples)


def levels(samples):
    """RMS of consecutive 10 ms windows."""
    return [math.sqrt(sum(v * v for v in samples[i:i + WINDOW]) / WINDOW)
            for i in range(0, len(samples) - WINDOW + 1, WINDOW)]


def heard_sounds(samples):
    """(start, end) sample offsets of the sounds, split at silences of GAP_S."""
    gap = int(GAP_S * RATE / WINDOW)
    sounds, first, last = [], None, None
    for i, level in enumerate(levels(samples)):
        if level < SILENCE_LEVEL:
            continue
        if first is not None and i - last > gap:
            sounds.append((first * WINDOW, (last + 1) * WINDOW))
            first = None
        if first is None:
            first = i
        last = i
    if first is not None:
        sounds.append((first * WINDOW, (last + 1) * WINDOW))
    return sounds


def sounding(samples):
    """The samples without their silent 10 ms windows, and how many
    windows were taken out."""
    kept, silent = [], 0
    for i, level in enumerate(levels(samples)):
        if level < SILENCE_LEVEL:
            silent += 1
        else:
            kept.extend(samples[i * WINDOW:(i + 1) * WINDOW])
    return kept, silent


def heard_seconds(samples, loudest):
    """From the first to the end of the last window within HEARD_DB of loudest."""
    threshold = loudest * 10 ** (HEARD_DB / 20)
    above = [i for i, level in enumerate(levels(samples)) if level >= threshold]
    return (above[-1] + 1 - above[0]) * WINDOW / RATE if above else 0.0


def _fft(values):
    n = len(values)
    a = [complex(v) for v in values]
    j = 0
    for i in range(1, n):
        bit = n >> 1
        while j & bit:
            j ^= bit
            bit >>= 1
        j |= bit
        if i < j:
            a[i], a[j] = a[j], a[i]
    size = 2
    while size <= n:
        half = size // 2
        twiddles = [cmath.exp(-2j * math.pi * k / size) for k in range(half)]
        for start in range(0, n, size):
            for k in range(half):
                u, v = a[start + k], a[start + k + half] * twiddles[k]
                a[start + k], a[start + k + half] = u + v, u - v
        size *= 2
    return a


def spectrum(samples, n=65536):
    """Magnitudes of the first n samples' spectrum (zero-padded) and the bin width."""
    padded = list(samples[:n]) + [0.0] * max(0, n - len(samples))
    return [abs(c) for c in _fft(padded)[:n // 2]], RATE / n


def strongest_partials(samples, count=PARTIALS, low_hz=50.0):
    """The count strongest spectral peaks as (Hz, dB below the strongest),
    each at least a semitone from a stronger one."""
    mags, bin_hz = spectrum(samples)
    peaks = sorted((i for i in range(max(1, int(low_hz / bin_hz)), len(mags) - 1)
                    if mags[i] >= mags[i - 1] and mags[i] >= mags[i + 1]),
                   key=lambda i: -mags[i])
    chosen = []
    for i in peaks:
        if all(abs(12 * math.log2(i / j)) >= 1 for j in chosen):
            chosen.append(i)
        if len(chosen) == count:
            break
    top = mags[chosen[0]]
    return [(i * bin_hz, 20 * math.log10(mags[i] / top)) for i in chosen]


def level_near(mags, bin_hz, hz, spread=0.01):
    low, high = int(hz * (1 - spread) / bin_hz), int(hz * (1 + spread) / bin_hz) + 1
    return max(mags[low:high + 1])


def outline(samples, loudest, cell=5):
    """The samples' level in cells of cell 10 ms windows: '#' within HEARD_DB
    of loudest, '.' quieter, ' ' silence. Shows where a sound went missing."""
    threshold = loudest * 10 ** (HEARD_DB / 20)
    marks = []
    values = levels(samples)
    for i in range(0, len(values), cell):
        top = max(values[i:i + cell])
        marks.append("#" if top >= threshold else "." if top >= SILENCE_LEVEL else " ")
    return "".join(marks)


def compare(heard, expected, what):
    """Problems of a recorded sound against the file's samples, both given
    without their silences (sounding()); [] when whole."""
    loudest = max(levels(expected))
    want = heard_seconds(expected, loudest)
    got = heard_seconds(heard, loudest)
    problems = []
    if abs(got - want) > LENGTH_TOLERANCE * want:
        problems.append(f"{what}: {got:.2f} s of sound heard, the file has {want:.2f} s")
    mags, bin_hz = spectrum(heard)
    top = max(mags[int(50 / bin_hz):])
    for hz, relative_db in strongest_partials(expected):
        heard_db = 20 * math.log10(max(level_near(mags, bin_hz, hz), 1e-9) / top)
        if heard_db < relative_db - PARTIAL_DROP_DB:
            problems.append(f"{what}: the partial at {hz:.0f} Hz is {heard_db:.1f} dB below the "
                            f"strongest, in the file {relative_db:.1f} dB")
    return problems, got, want


def check_heard(samples, cues):
    """Problems of a recording that should hold the (name, samples) cues one
    after the other as one sound, each whole; [] when so. Also the lines
    that tell what was heard."""
    what = " + ".join(name for name, _ in cues)
    sounds = heard_sounds(samples)
    if len(sounds) != 1:
        found = [(round(a / RATE, 2), round((b - a) / RATE, 2)) for a, b in sounds]
        return [f"{what}: one sound expected, heard (start s, length s) {found}"], []
    start, end = sounds[0]
    heard, heard_silent = sounding(samples[start:end])
    parts = [(name, *sounding(part)) for name, part in cues]
    problems, got, want = compare(heard, sum((part for _, part, _ in parts), []), what)
    # Silence the files do not have: the sound server waiting for the rest.
    paused = (heard_silent - sum(silent for _, _, silent in parts)) * WINDOW / RATE
    report = [f"{what}: {got:.2f} s of sound heard (the file has {want:.2f} s)"
              + (f", paused for {paused:.2f} s on the way" if paused >= 0.05 else "")]
    if len(parts) > 1:
        at = 0
        for name, part, _ in parts:
            more, part_got, part_want = compare(heard[at:at + len(part)], part, name)
            problems += more
            report.append(f"  {name} in it: {part_got:.2f} s (the file has {part_want:.2f} s)")
            at += len(part)
    if problems:
        whole = sum((part for _, part in cues), [])
        loudest = max(levels(whole))
        problems.append(f"in 50 ms cells, heard [{outline(samples[start:end], loudest)}], "
                        f"the files [{outline(whole, loudest)}]")
    return problems, report


class Recorder:
    """parec on the fixture's null sink into a raw file, from start() to stop()."""

    def __init__(self, path):
        self.path = path
        self._proc = None

    def start(self):
        sink = os.environ.get("VELTRANE_PULSE_SINK")
        if not sink:
            raise RuntimeError("no VELTRANE_PULSE_SINK: run inside tools/pulse-env.sh run")
        self._file = open(self.path, "wb")
        # A short fragment: with parec's default of seconds the null sink
        # renders that far ahead, and when a new stream makes it rewind, the
        # monitor has already handed out what it rendered before; the
        # recording then loses sound that a listener would hear (paplay's,
        # for one).
        self._proc = subprocess.Popen(
            ["parec", f"--device={sink}.monitor", "--format=s16le", f"--rate={RATE}",
             "--channels=1", "--raw", f"--latency-msec={RECORD_LATENCY_MS}"],
            stdout=self._file, stdin=subprocess.DEVNULL)
        # parec's stream may start some hundreds of milliseconds after the
        # process does, more on a busy machine: a sound played before then
        # is recorded with its start cut off. It records once the monitor's
        # silence reaches the file.
        deadline = time.monotonic() + START_BOUND_S
        while os.path.getsize(self.path) < RECORDING_STARTED_BYTES:
            if self._proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f"parec recorded nothing within {START_BOUND_S} s")
            time.sleep(0.01)

    def stop(self):
        if self._proc is not None:
            self._proc.terminate()
            self._proc.wait(timeout=10)
            self._proc = None
            self._file.close()
        return raw_samples(self.path)
