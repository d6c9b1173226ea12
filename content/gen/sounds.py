"""Sound effects and music, synthesised here and written in the container each name says.

Effects are played through the audio wrapper as "<name>.caf.ogg" (Ogg Vorbis); the raw ".caf"
(Core Audio, 16-bit PCM) and ".wav" files are shipped too. Music is MP3 (lame).
"""
import io
import math
import os
import struct
import subprocess
import tempfile
import wave
from concurrent.futures import ThreadPoolExecutor

from . import util

RATE = 22050


def _rng(name):
    return util.rng("sound", name)


def tone(freq, dur, kind="sine", vol=0.5, attack=0.005, decay=None, f_end=None):
    n = int(dur * RATE)
    out = []
    ph = 0.0
    for i in range(n):
        t = i / RATE
        f = freq if f_end is None else freq + (f_end - freq) * (i / max(1, n - 1))
        ph += f / RATE
        p = ph % 1.0
        if kind == "sine":
            v = math.sin(2 * math.pi * p)
        elif kind == "square":
            v = 1.0 if p < 0.5 else -1.0
        elif kind == "saw":
            v = 2.0 * p - 1.0
        else:
            v = 1.0 - 4.0 * abs(p - 0.5)
        env = min(1.0, t / attack) if attack else 1.0
        if decay:
            env *= math.exp(-t / decay)
        out.append(v * vol * env)
    return out


def noise(dur, vol=0.5, decay=None, name="n", smooth=0.0):
    r = _rng(name)
    n = int(dur * RATE)
    out, prev = [], 0.0
    for i in range(n):
        v = r.uniform(-1, 1)
        prev = prev * smooth + v * (1 - smooth)
        env = math.exp(-(i / RATE) / decay) if decay else 1.0
        out.append(prev * vol * env)
    return out


def mix(*tracks, offsets=None):
    offsets = offsets or [0] * len(tracks)
    n = max(int(o * RATE) + len(t) for t, o in zip(tracks, offsets))
    out = [0.0] * n
    for t, o in zip(tracks, offsets):
        s = int(o * RATE)
        for i, v in enumerate(t):
            out[s + i] += v
    return out


def seq(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def fade(x, fin=0.005, fout=0.02):
    n = len(x)
    a, b = int(fin * RATE), int(fout * RATE)
    for i in range(min(a, n)):
        x[i] *= i / a
    for i in range(min(b, n)):
        x[n - 1 - i] *= i / b
    return x


def arp(notes, step, kind="square", vol=0.3, decay=0.12):
    return seq(*[tone(f, step, kind, vol, decay=decay) for f in notes])


def siren():
    return fade(seq(tone(700, 0.5, "triangle", 0.5, f_end=950), tone(950, 0.5, "triangle", 0.5, f_end=700)) * 1, 0.01, 0.01)


def effects():
    N = {}
    N["Click"] = fade(mix(noise(0.01, 0.6, 0.003, "click"), tone(2200, 0.04, "sine", 0.4, decay=0.01)))
    N["Click2"] = fade(mix(noise(0.01, 0.5, 0.003, "click2"), tone(1600, 0.05, "sine", 0.4, decay=0.012)))
    N["button-on"] = fade(seq(tone(660, 0.05, "square", 0.25), tone(990, 0.08, "square", 0.25, decay=0.05)))
    N["notification"] = fade(seq(tone(988, 0.06, "square", 0.25), tone(1319, 0.16, "square", 0.25, decay=0.08)))
    N["GiftCoin"] = fade(arp([988, 1319, 1568, 1976], 0.07, vol=0.25))
    N["coinsShop"] = fade(arp([1319, 1568, 1319, 1976], 0.06, vol=0.25))
    N["lockWithCoins"] = fade(mix(N["notification"], noise(0.02, 0.5, 0.005, "lwc"), offsets=[0.05, 0]))
    N["Counter"] = fade(tone(1200, 0.06, "sine", 0.5, decay=0.02))
    N["tick-tock"] = fade(seq(tone(1500, 0.05, "sine", 0.5, decay=0.01), [0.0] * int(0.45 * RATE),
                              tone(1100, 0.05, "sine", 0.5, decay=0.01), [0.0] * int(0.45 * RATE)))
    N["drift-1"] = fade(mix(noise(1.0, 0.25, None, "drift", 0.6), tone(780, 1.0, "saw", 0.12, f_end=820)), 0.01, 0.01)
    N["nitro"] = fade(mix(noise(1.0, 0.35, None, "nitro", 0.85), tone(90, 1.0, "saw", 0.2, f_end=140)), 0.01, 0.01)
    N["Explosion3"] = fade(mix(noise(0.9, 0.9, 0.2, "boom", 0.7), tone(60, 0.6, "sine", 0.8, decay=0.2, f_end=30)))
    N["poof"] = fade(noise(0.35, 0.6, 0.08, "poof", 0.8))
    N["carDoor"] = fade(mix(tone(90, 0.2, "sine", 0.8, decay=0.05), noise(0.05, 0.5, 0.01, "door", 0.5)))
    N["police"] = siren() * 2
    N["alterr"] = fade(seq(*[tone(880, 0.12, "square", 0.3) + [0.0] * int(0.08 * RATE) for _ in range(3)]))
    N["bird"] = fade(seq(tone(2500, 0.06, "sine", 0.3, f_end=3800), tone(3000, 0.05, "sine", 0.3, f_end=4200),
                         tone(2600, 0.08, "sine", 0.3, f_end=3600, decay=0.05)))
    N["HideB"] = fade(mix(noise(0.25, 0.4, 0.1, "hide", 0.9), tone(600, 0.25, "sine", 0.15, f_end=200)))
    N["ShowB"] = fade(mix(noise(0.25, 0.4, 0.1, "show", 0.9), tone(200, 0.25, "sine", 0.15, f_end=700)))
    N["Hide-Banner"] = N["HideB"]
    N["Show-Banner"] = N["ShowB"]
    N["Loading1"] = fade(arp([392, 523, 659, 784, 1047], 0.09, "triangle", 0.35))
    N["locked"] = fade(seq(tone(300, 0.08, "square", 0.25), tone(220, 0.16, "square", 0.25, decay=0.1)))
    N["Lose-R"] = fade(arp([523, 466, 392, 311], 0.18, "triangle", 0.35, decay=0.3))
    N["Magnit"] = fade(tone(300, 0.4, "saw", 0.25, f_end=1200, decay=0.3))
    N["Shield"] = fade(mix(tone(400, 0.45, "triangle", 0.3, f_end=900), tone(600, 0.45, "sine", 0.2, f_end=1350)))
    N["MissionsDone"] = fade(arp([523, 659, 784, 1047, 784, 1047], 0.1, "square", 0.25, decay=0.2))
    N["newCar"] = fade(arp([392, 523, 659, 784, 1047, 1319], 0.09, "triangle", 0.35, decay=0.2))
    N["Win"] = fade(arp([523, 523, 784, 1047, 988, 1047], 0.13, "square", 0.25, decay=0.25))
    N["upgradeCar"] = fade(arp([440, 554, 659, 880], 0.08, "square", 0.25))
    N["unboxing"] = fade(mix(noise(0.6, 0.3, 0.3, "unbox", 0.8), arp([784, 988, 1175, 1568], 0.12, "triangle", 0.3), offsets=[0, 0.1]))
    N["pen"] = fade(mix(noise(0.3, 0.3, None, "pen", 0.3), tone(3000, 0.3, "sine", 0.05)))
    N["Point-R"] = fade(tone(1568, 0.3, "triangle", 0.4, decay=0.12))
    N["select"] = fade(tone(880, 0.07, "square", 0.25, decay=0.04))
    N["select2"] = fade(tone(1175, 0.07, "square", 0.25, decay=0.04))
    N["Speed"] = fade(mix(noise(0.5, 0.4, 0.25, "speed", 0.9), tone(200, 0.5, "saw", 0.2, f_end=900, decay=0.3)))
    N["Text1-R"] = fade(tone(740, 0.1, "square", 0.25, decay=0.06))
    N["Text2-R"] = fade(tone(988, 0.1, "square", 0.25, decay=0.06))
    N["camShote"] = fade(seq(noise(0.03, 0.7, 0.01, "shut1", 0.2), [0.0] * int(0.05 * RATE), noise(0.05, 0.6, 0.02, "shut2", 0.4)))
    return N


# --- music -----------------------------------------------------------------------------

NOTE = {n: 440.0 * 2 ** ((i - 9) / 12.0) for i, n in enumerate(
    ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"])}


def freq(name, octave):
    return NOTE[name] * 2 ** (octave - 4)


def music(style):
    """A short loop: bass, arpeggio and drums over four chords (8 s at 120 bpm)."""
    chords = {1: [("A", "m"), ("F", ""), ("C", ""), ("G", "")],
              2: [("E", "m"), ("C", ""), ("G", ""), ("D", "")],
              3: [("D", "m"), ("A#", ""), ("F", ""), ("C", "")],
              4: [("C", ""), ("A", "m"), ("F", ""), ("G", "")]}[style]
    names = list(NOTE)
    beat = 0.5 if style != 4 else 0.6
    total = int(beat * 16 * RATE)
    out = [0.0] * total
    step = beat / 4
    for bar, (root, kind) in enumerate(chords):
        ri = names.index(root)
        third = 3 if kind == "m" else 4
        tones = [ri, ri + third, ri + 7, ri + 12]
        t0 = bar * 4 * beat
        for k in range(16):
            ni = tones[(k * (1 + style % 2)) % 4]
            f = freq(names[ni % 12], 5 + ni // 12)
            s = int((t0 + k * step) * RATE)
            for i, v in enumerate(tone(f, step, "square", 0.08, decay=0.08)):
                if s + i < total:
                    out[s + i] += v
        for k in range(4):
            f = freq(root, 2)
            s = int((t0 + k * beat) * RATE)
            for i, v in enumerate(tone(f, beat * 0.9, "triangle", 0.3, decay=0.35)):
                out[s + i] += v
            kick = tone(110, 0.12, "sine", 0.6, decay=0.04, f_end=40)
            for i, v in enumerate(kick):
                out[s + i] += v
            if k % 2 == 1:
                sn = noise(0.1, 0.25, 0.03, "snare%d" % style)
                for i, v in enumerate(sn):
                    out[s + i] += v
            hs = int((t0 + k * beat + beat / 2) * RATE)
            for i, v in enumerate(noise(0.03, 0.12, 0.008, "hat")):
                if hs + i < total:
                    out[hs + i] += v
    return out


# --- containers --------------------------------------------------------------------------

def pcm16(x):
    peak = max(1.0, max(abs(v) for v in x) / 0.95) if x else 1.0
    return b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v / peak)) * 32767)) for v in x)


def wav_bytes(x):
    buf = io.BytesIO()
    w = wave.open(buf, "wb")
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(RATE)
    w.writeframes(pcm16(x))
    w.close()
    return buf.getvalue()


def caf_bytes(x):
    """Core Audio Format: 'caff' header, 'desc' (linear PCM, 16-bit little-endian), 'data'."""
    data = pcm16(x)
    desc = struct.pack(">dIIIIII", float(RATE), 0x6C70636D,  # 'lpcm'
                       2,          # flags: little-endian integer
                       2, 1, 1, 16)
    out = b"caff" + struct.pack(">HH", 1, 0)
    out += b"desc" + struct.pack(">q", len(desc)) + desc
    out += b"data" + struct.pack(">q", len(data) + 4) + struct.pack(">I", 0) + data
    return out


def _convert(args):
    wav, dst, kind = args
    with tempfile.TemporaryDirectory() as td:
        src = os.path.join(td, "in.wav")
        with open(src, "wb") as f:
            f.write(wav)
        tmp = os.path.join(td, "out." + kind)
        if kind == "ogg":
            cmd = ["sox", "-R", "-q", src, "-C", "3", "-t", "vorbis", tmp]
        else:
            cmd = ["lame", "--quiet", "-b", "96", "-m", "m", "--noreplaygain", src, tmp]
        subprocess.run(cmd, check=True)
        with open(tmp, "rb") as f:
            util.write_bytes(dst, f.read())


def write(out, jobs=2):
    jobs_list = []
    for name, x in sorted(effects().items()):
        wav = wav_bytes(x)
        util.write_bytes("%s/sounds/%s.caf" % (out, name), caf_bytes(x))
        if name in ("ShowB", "Show-Banner"):
            util.write_bytes("%s/sounds/%s.wav" % (out, name), wav)
            jobs_list.append((wav, "%s/sounds/%s.wav.ogg" % (out, name), "ogg"))
        jobs_list.append((wav, "%s/sounds/%s.caf.ogg" % (out, name), "ogg"))
    for i, name in ((1, "Music-1"), (2, "Music-2"), (3, "Music-3"), (4, "Main Menu")):
        jobs_list.append((wav_bytes(music(i)), "%s/sounds/%s.mp3" % (out, name), "mp3"))
    os.makedirs(out + "/sounds", exist_ok=True)
    with ThreadPoolExecutor(max_workers=jobs) as ex:
        list(ex.map(_convert, jobs_list))
