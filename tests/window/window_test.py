#!/usr/bin/python3
"""The windowed desktop path on a real X server: starts Xvfb on a free display (:91-:99),
runs a command or the driftgame checks against it with SDL's x11 driver, stops Xvfb.

  window_test.py driftgame EXE WORKDIR   driftgame in a window: screenshots, letterbox, close
  window_test.py run COMMAND...          any command with DISPLAY set (the input tests)
"""
import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import subprocess
import sys
import time

from PIL import Image

# Garage's design, 751 x 1334, placed by the host's letterbox rule.
DESIGN = (751, 1334)


def fail(message):
    print("window_test: " + message, file=sys.stderr)
    sys.exit(1)


def die_with_us():
    # Children end with this script even when ctest kills it on a timeout.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def start_xvfb():
    if not shutil.which("Xvfb"):
        fail("Xvfb is not installed (scripts/install-deps installs package xvfb)")
    for number in range(91, 100):
        if os.path.exists("/tmp/.X%d-lock" % number):
            continue
        read_end, write_end = os.pipe()
        # -noreset: a server that resets when its last client leaves refuses the next
        # one for a moment, and the tests open one window after another.
        server = subprocess.Popen(
            ["Xvfb", ":%d" % number, "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x1024x24",
             "-displayfd", str(write_end)],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=die_with_us)
        os.close(write_end)
        # Xvfb writes its display number once it accepts clients; EOF when it gave up.
        ready = b""
        if select.select([read_end], [], [], 20)[0]:
            ready = os.read(read_end, 16).strip()
        os.close(read_end)
        if ready == str(number).encode() and accepts_clients(":%d" % number):
            return server, ":%d" % number
        stop(server)
    fail("no free X display among :91 to :99 for Xvfb")


def xlib():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def accepts_clients(display):
    # Now and then the first client is refused just after Xvfb says it is ready.
    x11 = xlib()
    for _ in range(50):
        dpy = x11.XOpenDisplay(display.encode())
        if dpy:
            x11.XCloseDisplay(dpy)
            return True
        time.sleep(0.1)
    return False


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def windowed_env(display):
    env = dict(os.environ)
    env.pop("WAYLAND_DISPLAY", None)
    env.update(DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    return env


def letterbox(width, height):
    scale = min(width / DESIGN[0], height / DESIGN[1])
    w, h = min(width, round(DESIGN[0] * scale)), min(height, round(DESIGN[1] * scale))
    return (width - w) // 2, (height - h) // 2, w, h


def check_shot(path, size):
    """The screenshot has the window's size, black bars outside the design, the level inside."""
    if not os.path.exists(path):
        fail("no screenshot " + path)
    image = Image.open(path).convert("RGB")
    if image.size != size:
        fail("%s is %dx%d, the window %dx%d" % ((path,) + image.size + size))
    x0, y0, w, h = letterbox(*size)
    lit = lambda x, y: sum(image.getpixel((x, y))) > 0
    # A pixel of margin for rounding at the edges.
    bars = [(x, y) for y in range(0, size[1], 4) for x in range(0, size[0], 2)
            if (x < x0 - 1 or x > x0 + w or y < y0 - 1 or y > y0 + h) and lit(x, y)]
    if bars:
        fail("%s: %d lit pixels in the bars, first at %s" % (path, len(bars), bars[0]))
    middle = [(x, y) for y in range(y0 + h // 4, y0 + 3 * h // 4, 4) for x in range(x0 + w // 4, x0 + 3 * w // 4, 2)]
    dark = sum(1 for x, y in middle if not lit(x, y))
    if dark > len(middle) // 10:
        fail("%s: %d of %d pixels in the middle are black" % (path, dark, len(middle)))


def run_game(exe, work, env, args, timeout=60):
    command = [exe, "--save-dir", os.path.join(work, "save"), "--scene", "res/Garage.lhplist", "--stats"] + args
    done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=timeout, preexec_fn=die_with_us)
    if done.returncode != 0:
        fail("%s exited %d\n%s%s" % (" ".join(command), done.returncode, done.stdout, done.stderr))
    if "renderer gles x11" not in done.stdout:
        fail("driftgame drew without a window:\n" + done.stdout + done.stderr)


def xdotool(env, *args):
    try:
        return subprocess.run(["xdotool"] + list(args), env=env, capture_output=True, text=True, timeout=30)
    except subprocess.TimeoutExpired:
        fail("xdotool %s did not finish within 30 s" % " ".join(args))


def close_window(display, window):
    """What a window manager does for the close button: WM_DELETE_WINDOW to the client."""
    x11 = xlib()
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        fail("cannot connect to " + display)
    event = ClientMessage()
    event.type = 33  # ClientMessage
    event.window = window
    event.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def driftgame(exe, work, display):
    env = windowed_env(display)
    os.makedirs(work, exist_ok=True)
    # The default portrait window, then a landscape one: bars left and right.
    for size in [(450, 800), (800, 450)]:
        shot = os.path.join(work, "window-%dx%d.png" % size)
        if os.path.exists(shot):
            os.remove(shot)
        run_game(exe, work, env, ["--frames", "30", "--size", "%dx%d" % size, "--screenshot", shot])
        check_shot(shot, size)

    # Resized while it runs, then closed as a window manager would: a clean exit, and the
    # screenshot of the last frame at the new size.
    if not shutil.which("xdotool"):
        fail("xdotool is not installed (scripts/install-deps installs it)")
    shot = os.path.join(work, "window-resized.png")
    if os.path.exists(shot):
        os.remove(shot)
    command = [exe, "--save-dir", os.path.join(work, "save"), "--scene", "res/Garage.lhplist", "--stats",
               "--size", "450x800", "--screenshot", shot]
    game = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            preexec_fn=die_with_us)
    try:
        found = xdotool(env, "search", "--sync", "--onlyvisible", "--name", "^Drift$")
        if found.returncode != 0 or not found.stdout.split():
            fail("no window named Drift appeared: " + found.stderr)
        window = int(found.stdout.split()[0])
        xdotool(env, "windowsize", str(window), "600", "500")
        time.sleep(2)
        close_window(display, window)
        out, err = game.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        game.kill()
        out, err = game.communicate()
        fail("driftgame did not quit within 30 s of closing its window\n" + out + err)
    finally:
        stop(game)
    if game.returncode != 0:
        fail("driftgame exited %d after its window was closed\n%s%s" % (game.returncode, out, err))
    check_shot(shot, (600, 500))
    print("window_test: driftgame drew, letterboxed, resized and closed in a window on " + display)


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("driftgame", "run"):
        fail(__doc__)
    server, display = start_xvfb()
    try:
        if sys.argv[1] == "driftgame":
            driftgame(sys.argv[2], sys.argv[3], display)
        else:
            for tool, package in (("xdotool", "xdotool"), ("xprop", "x11-utils")):
                if not shutil.which(tool):
                    fail("%s is not installed (scripts/install-deps installs package %s)" % (tool, package))
            code = subprocess.run(sys.argv[2:], env=windowed_env(display), timeout=200,
                                  preexec_fn=die_with_us).returncode
            sys.exit(code)
    finally:
        stop(server)


if __name__ == "__main__":
    main()
