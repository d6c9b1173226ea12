"""Number and text encodings shared by every writer."""
import hashlib
import os
import plistlib
import random
import struct
import zlib


def num(v):
    """Short, stable text for a number: integers stay integers, floats keep 4 decimals."""
    if isinstance(v, bool):
        return "1" if v else "0"
    if isinstance(v, int):
        return str(v)
    r = round(float(v), 6)
    if r == int(r):
        return str(int(r))
    s = ("%.6f" % r).rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def pt(x, y):
    return "{%s, %s}" % (num(x), num(y))


def size(w, h):
    return "{%s, %s}" % (num(w), num(h))


def rect(x, y, w, h):
    return "{{%s, %s}, {%s, %s}}" % (num(x), num(y), num(w), num(h))


def color(r, g, b, a=1.0):
    """Colour text {{r, g}, {b, a}}; byte components (0-255) are accepted too."""
    if max(r, g, b) > 1.0:
        r, g, b = r / 255.0, g / 255.0, b / 255.0
    return "{{%s, %s}, {%s, %s}}" % (num(r), num(g), num(b), num(a))


def rng(*key):
    """A random source seeded from a text key, so every item has its own stable stream."""
    h = hashlib.sha256("/".join(str(k) for k in key).encode()).digest()
    return random.Random(int.from_bytes(h[:8], "big"))


def uid(*key):
    """A stable uuid-shaped id derived from a key."""
    h = hashlib.md5("/".join(str(k) for k in key).encode()).hexdigest()
    return "%s-%s-%s-%s-%s" % (h[:8], h[8:12], h[12:16], h[16:20], h[20:32])


def ensure_dir(path):
    d = os.path.dirname(path)
    if d:
        os.makedirs(d, exist_ok=True)


def write_plist(path, obj):
    ensure_dir(path)
    data = plistlib.dumps(obj, fmt=plistlib.FMT_XML, sort_keys=True)
    write_bytes(path, data)


def write_bytes(path, data):
    ensure_dir(path)
    # Leave identical files alone so timestamps only move when content does.
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def write_text(path, text):
    write_bytes(path, text.encode("utf-8"))


def save_png(path, img):
    if img.mode == "RGBA":
        write_bytes(path, rgba_png(img))
        return
    import io
    buf = io.BytesIO()
    img.save(buf, format="PNG", compress_level=6)
    write_bytes(path, buf.getvalue())


def rgba_png(img):
    """8-bit RGBA PNG whose rows all use the Up filter. PIL picks a filter a row, mostly Paeth,
    which the game unfilters a pixel at a time; Up unfilters 16 bytes at once, and on our art
    the files come out a little smaller too."""
    from PIL import Image, ImageChops
    w, h = img.size
    above = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    if h > 1:
        above.paste(img.crop((0, 0, w, h - 1)), (0, 1))
    rows = ImageChops.subtract_modulo(img, above).tobytes()
    stride = w * 4
    raw = b"".join(b"\x02" + rows[y * stride:(y + 1) * stride] for y in range(h))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) +
            chunk(b"IEND", b""))
