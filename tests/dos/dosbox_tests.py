#!/usr/bin/env python3
"""SECONDO.COM in DOSBox, headless: its redirected dialogue against the Linux build's, and typed
sessions read back from the text screen.

  dosbox_tests.py redirected BUILD_DOS LINUX_PROGRAM [--count N] [--seed S] [--passes P]
      N equations of the oracle's corpus in runs of up to P passes (14: their closing keys, at
      most one per pass, fit the BIOS keyboard buffer's 15), all in one DOSBox session; each run
      SECONDO.COM < IN > OUT with its keys put into the keyboard buffer first, its output
      compared byte for byte with the Linux program's piped output for the same input and keys
      (° and ² in code page 437, CR LF line ends), its status 0 and no key left over; then one
      run whose output does not fit on a floppy disk, which must end with status 1, fill the
      disk with the start of its output and say why on standard error (the screen).
  dosbox_tests.py screen BUILD_DOS
      Keys put into the keyboard buffer, SECONDO.COM run on the screen, the screen (characters
      and colours) written to a file and compared row by row with the expected one.

BUILD_DOS holds SECONDO.COM and tests/PUTKEYS.COM, tests/SCREEN.COM. Each DOSBox session is
bounded by --timeout: a run that hangs fails the test, and the log names it.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "oracle"))
import corpus  # noqa: E402
import dialogue_model as model  # noqa: E402

CONFIG = """\
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
memsize=16
[render]
frameskip=0
[cpu]
core=auto
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
oplmode=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[ipx]
ipx=false
[autoexec]
"""


class Session:
    """One DOSBox session over a folder of its own, mounted as C:."""

    def __init__(self, build):
        self.tmp = tempfile.mkdtemp(prefix="secondogrado-dos-")
        self.drive = os.path.join(self.tmp, "c")
        os.mkdir(self.drive)
        shutil.copy(os.path.join(build, "SECONDO.COM"), self.drive)
        for helper in ("PUTKEYS.COM", "SCREEN.COM"):
            shutil.copy(os.path.join(build, "tests", helper), self.drive)
        self.batch = ["@ECHO OFF"]

    def put(self, name, data):
        with open(os.path.join(self.drive, name), "wb") as f:
            f.write(data)

    def get(self, name):
        path = os.path.join(self.drive, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def run(self, timeout):
        """Runs the batch; False where DOSBox did not end within the timeout."""
        self.batch.append("ECHO done>DONE.TXT")
        self.put("RUN.BAT", ("\r\n".join(self.batch) + "\r\n").encode("ascii"))
        conf = os.path.join(self.tmp, "dosbox.conf")
        with open(conf, "w") as f:
            f.write(CONFIG)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=self.tmp)
        env.pop("DISPLAY", None)
        cmd = ["dosbox", "-conf", conf, "-c", "mount c " + self.drive, "-c", "c:",
               "-c", "CALL RUN.BAT", "-c", "exit"]
        with open(os.path.join(self.tmp, "dosbox.log"), "wb") as log:
            p = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=log, stderr=log, env=env,
                                 start_new_session=True)
            try:
                p.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                return False
            finally:
                # DOSBox runs in a session of its own; it ends with the harness, however that
                # ends.
                if p.poll() is None:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait()
        return self.get("DONE.TXT") is not None

    def close(self):
        shutil.rmtree(self.tmp, ignore_errors=True)


# ---------------------------------------------------------------------------------------------
# Keys.

SCAN = {0x20: 0x39, 0x1B: 0x01, 0x0D: 0x1C, 0x0A: 0x1C, 0x09: 0x0F, ord("q"): 0x10,
        ord("x"): 0x2D, ord("S"): 0x1F, ord("0"): 0x0B, ord("1"): 0x02}


def key_word(byte):
    """The BIOS key (scan code, character code) that types this byte; NUL is F1, a key
    without a character code."""
    if byte == 0:
        return 0x3B00
    return SCAN.get(byte, 0) << 8 | byte


def typed(text):
    """The keys that type a line input: Enter for each LF."""
    return [key_word(0x0D if ch == "\n" else ord(ch)) for ch in text]


ESCAPE, UP, SPACE = 0x011B, 0xE048, 0x3920


def put_keys(words):
    """The batch line that puts these keys into the BIOS keyboard buffer (PUTKEYS.COM)."""
    assert len(words) <= 15, "the BIOS keyboard buffer holds 15 keys"
    return "PUTKEYS " + " ".join("%04X" % w for w in words)


# ---------------------------------------------------------------------------------------------
# Redirected runs.

def split_keys(data):
    """What DOS is given for the piped input `data` of the Linux program, which takes its keys
    from the input: (the Linux program's input, DOS's input file, DOS's keys). The keys are the
    bytes the model takes as closing keys; on DOS they come from the keyboard, the rest from
    the file. DOS waits for a key unless its input has ended (nothing pending in the line
    buffer, nothing left in the file): where it has ended before a key the model takes, the
    Linux program is given its input up to there, and where the model's input ends with
    characters still pending, DOS gets another key, so that both end alike."""
    while True:
        keys = []  # (position or None at end of input, line buffer empty at the key)

        class Recording(model.LineInput):
            def key(self):
                at, empty = self.pos, not self.pending
                k = super().key()
                keys.append((at if k is not None else None, empty))
                return k

        saved = model.LineInput
        model.LineInput = Recording
        try:
            model.run(data)
        finally:
            model.LineInput = saved
        positions = {at for at, _ in keys if at is not None}
        if keys and keys[-1][0] is not None:
            at, empty = keys[-1]
            if empty and all(i in positions for i in range(at, len(data))):
                data = data[:at]
                continue
        rest = bytes(b for i, b in enumerate(data) if i not in positions)
        words = [data[at] if at is not None else ord("q") for at, empty in keys
                 if at is not None or not empty]
        return data, rest, words


def linux_output(program, data):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
    env["LC_ALL"] = "C"  # ° and ² in UTF-8
    p = subprocess.run([program], input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       env=env, timeout=60, start_new_session=True)
    return p.returncode, p.stdout


def as_dos(out):
    return out.replace(b"\xc2\xb0", b"\xf8").replace(b"\xc2\xb2", b"\xfd").replace(b"\n", b"\r\n")


def runs(count, seed, passes):
    """(name, piped input, what DOS's file holds after it) of runs of up to `passes` equations,
    `count` equations in all. What follows the input is a Ctrl-Z and text after it, or nothing."""
    k = 0
    done = 0
    while done < count:
        n = min(passes, count - done)
        yield "R%04d" % k, corpus.corpus(n, seed * 100000 + k), b""
        done += n
        k += 1
    # A Ctrl-Z ends a file's input, as COPY CON writes it: at the end of the last line no key is
    # awaited; within a line the text before it is the line's end; what follows is never read.
    yield "CTRLZ0", b"1\r\n-3\r\n2\r\n", b"\x1a"
    yield "CTRLZ1", b"1\n-3\n2\n 1\n2", b"\x1a1\n-3\n2\n q"
    # Lines far longer than the line buffer (256 bytes on DOS) and a read (4096): 10,000 zeros ask for a 2,500 times in
    # one pass, and a long line of spaces ahead of a coefficient is read four bytes at a time.
    yield "LONG0", b"0" * 10000 + b"\n1\n-3\n2\nq", b""
    yield "LONG1", b" " * 7999 + b"1\n-3\n2\n", b""
    # CR LF split by the end of a 256-byte piece of the line, and also by the end of a read.
    yield "LONG2", b"0" * 255 + b"\r\n1\r\n-3\r\n2\r\n", b""
    yield "LONG3", b"0" * 4095 + b"\r\n1\n-3\n2\n ", b""


def fat12_floppy(free_clusters):
    """A 160 KiB FAT12 floppy image whose one file, FILL, leaves `free_clusters` of 512 bytes."""
    sector, total, root_entries = 512, 320, 64
    boot = bytearray(sector)
    boot[0:3] = b"\xeb\x3c\x90"
    boot[3:11] = b"SECONDO "
    boot[11:13] = sector.to_bytes(2, "little")
    boot[13] = 1  # sectors per cluster
    boot[14:16] = (1).to_bytes(2, "little")  # reserved sectors
    boot[16] = 2  # FATs
    boot[17:19] = root_entries.to_bytes(2, "little")
    boot[19:21] = total.to_bytes(2, "little")
    boot[21] = 0xFE  # 160 KiB, one side
    boot[22:24] = (1).to_bytes(2, "little")  # sectors per FAT
    boot[24:26] = (8).to_bytes(2, "little")  # sectors per track
    boot[26:28] = (1).to_bytes(2, "little")  # heads
    boot[510:512] = b"\x55\xaa"
    data_sectors = total - 1 - 2 - root_entries * 32 // sector
    used = data_sectors - free_clusters
    entries = [0xFFE, 0xFFF] + [c + 1 for c in range(3, used + 2)] + [0xFFF]
    entries += [0] * (data_sectors + 2 - len(entries))
    fat = bytearray(sector)
    for i in range(0, len(entries) - 1, 2):
        a, b = entries[i], entries[i + 1]
        fat[3 * i // 2:3 * i // 2 + 3] = bytes([a & 0xFF, (a >> 8) | (b & 0xF) << 4, b >> 4])
    root = bytearray(root_entries * 32)
    root[0:11] = b"FILL       "
    root[11] = 0x20
    root[26:28] = (2).to_bytes(2, "little")  # first cluster
    root[28:32] = (used * sector).to_bytes(4, "little")
    image = bytes(boot) + bytes(fat) * 2 + bytes(root)
    return image + bytes(total * sector - len(image))


def cmd_redirected(args):
    s = Session(args.build)
    expected = {}
    try:
        for name, data, after in runs(args.count, args.seed, args.passes):
            data, rest, keys = split_keys(data)
            status, out = linux_output(args.linux, data)
            # Where the file goes on after a Ctrl-Z, one key more than the program takes is
            # given, and must be left: the program awaits no key after the end of its input.
            spare = 1 if after else 0
            expected[name] = (status, as_dos(out), len(keys), spare)
            s.put(name + ".IN", rest + after)
            s.batch.append("ECHO %s>>STARTED.LOG" % name)
            if keys or spare:
                s.batch.append(put_keys([key_word(k) for k in keys] + [key_word(ord("q"))] * spare))
            s.batch.append("SECONDO <%s.IN >%s.OUT" % (name, name))
            s.batch.append("IF ERRORLEVEL 1 ECHO %s>>STATUS.LOG" % name)
            s.batch.append("PUTKEYS /C %s>>KEYS.LOG" % name)
        # A full disk: output that cannot be written ends the program with status 1.
        s.put("FULL.IN", b"1\n-3\n2\n" * 3)
        s.put("FLOPPY.IMG", fat12_floppy(1))
        s.batch.append("IMGMOUNT A FLOPPY.IMG -t floppy >NUL")
        s.batch.append(put_keys([SPACE, SPACE, key_word(ord("q"))]))
        s.batch.append("SECONDO <FULL.IN >A:FULL.OUT")
        s.batch.append("IF ERRORLEVEL 1 ECHO 1>FULL.LOG")
        s.batch.append("SCREEN D FULL.SCR")
        s.batch.append("PUTKEYS /C FULL>NUL")
        _, full_out = linux_output(args.linux, b"1\n-3\n2\n 1\n-3\n2\n 1\n-3\n2\nq")
        finished = s.run(args.timeout)
        failed = check_redirected(s, expected, finished)
        if finished:
            failed += check_full(s, as_dos(full_out))
        print("dos redirected: %d runs, %d equations; %d failed" %
              (len(expected), args.count, failed))
        return 1 if failed else 0
    finally:
        s.close()


FULL_MESSAGE = "secondogrado: cannot write the output: Insufficient disk space"


def fat12_file(image, name):
    """The file `name` (8+3, blank-padded) of a floppy made by fat12_floppy, in one cluster."""
    root = 512 * 3
    data = root + 64 * 32
    for at in range(root, data, 32):
        if image[at:at + 11] == name:
            cluster = int.from_bytes(image[at + 26:at + 28], "little")
            size = int.from_bytes(image[at + 28:at + 32], "little")
            return image[data + 512 * (cluster - 2):][:size] if size else b""
    return None


def check_full(s, want):
    problems = []
    # (DOSBox creates a redirection's file even where IF leaves its command out.)
    if (s.get("FULL.LOG") or b"").strip() != b"1":
        problems.append("exit status 0 where the output did not fit on the disk")
    # The one free cluster holds the start of the output, and nothing else.
    got = fat12_file(s.get("FLOPPY.IMG") or b"", b"FULL    OUT")
    if got is None or len(got) != 512 or got != want[:512]:
        problems.append("the disk holds %r, expected the output's first 512 bytes" %
                        (got if got is None else got[:80] + b"..."))
    # DOS's shell redirects standard output only: standard error stays on the screen, so the
    # message is there.
    screen = s.get("FULL.SCR")
    rows = read_screen(screen)[3] if screen else []
    if rows.count(FULL_MESSAGE) != 1:
        problems.append("the screen does not show %r once: %r" %
                        (FULL_MESSAGE, [r for r in rows if r]))
    for p in problems:
        print("FULL: " + p)
    return 1 if problems else 0


def check_redirected(s, expected, finished):
    failed = 0
    if not finished:
        started = (s.get("STARTED.LOG") or b"").split()
        print("DOSBox did not finish in time; last run started: %s" %
              (started[-1].decode() if started else "none"))
        failed += 1
    nonzero = set((s.get("STATUS.LOG") or b"").decode().split())
    left = {}
    for line in (s.get("KEYS.LOG") or b"").decode().splitlines():
        name, _, n = line.strip().partition(" ")
        left[name] = int(n)
    for name, (status, want, nkeys, spare) in expected.items():
        got = s.get(name + ".OUT")
        problems = []
        if got is None:
            problems.append("no output")
        elif got != want:
            at = next((i for i in range(min(len(got), len(want))) if got[i] != want[i]),
                      min(len(got), len(want)))
            problems.append("output differs at byte %d of %d/%d:\n  dos:   %r\n  linux: %r" %
                            (at, len(got), len(want), got[max(0, at - 80):at + 40],
                             want[max(0, at - 80):at + 40]))
        if (name in nonzero) != (status != 0):
            problems.append("exit status differs from the Linux program's %d" % status)
        if finished and left.get(name) != spare:
            problems.append("%s of its %d keys left in the keyboard buffer, not %d" %
                            (left.get(name), nkeys + spare, spare))
        if problems:
            failed += 1
            if failed <= 5:
                print("%s: %s" % (name, "; ".join(problems)))
    return failed


# ---------------------------------------------------------------------------------------------
# The screen.

BANNER1 = "Programma per risolvere equazioni di 2° grado"
BANNER2 = "Equazione nella forma ax²+ bx + c = 0"
MENU1 = "*   Space   *         Altro numero"
MENU2 = "*   Altro tasto   *     Fine"
D_ZERO = "d=0 -> s1=s2=(-b-sqrt(d))/(2*a)"
D_POS = "d>0 -> s1<>s2 s1=(-b-sqrt(d))/(2*a) s2=(-b+sqrt(d))/(2*a)"
D_NEG = "d<0 -> Sol.complesse"
HEAD = ["", BANNER1, BANNER2, ""]
WORKED = HEAD + ["a:1", "b:-3", "c:2", "d=1.000000", D_POS, "s1=1.000000", "s2=2.000000", "",
                 MENU1, MENU2]

# name: (setup commands, keys, expected rows from row 1, cursor (row, column) from 1,
#        colours of every cell or None, rows of the screen)
SCREENS = {
    "WORKED": ([], typed("1\n-3\n2\n") + [ESCAPE], WORKED, (15, 1), None, 25),
    "COMPLEX": ([], typed("5\n1\n.05\n") + [UP],
                HEAD + ["a:5", "b:1", "c:.05", "d=0.000000", D_NEG, "", MENU1, MENU2],
                (13, 1), None, 25),
    "AAGAIN": ([], typed("0\nx\n\n1\n-3\n2\n") + [key_word(ord("q"))],
               HEAD + ["a:0", "a:x", "a:", "a:1", "b:-3", "c:2", "d=1.000000", D_POS,
                       "s1=1.000000", "s2=2.000000", "", MENU1, MENU2], (18, 1), None, 25),
    # c takes 2.5e; the 1 and its Enter are taken by a in the next pass, without echo.
    "PENDING": ([], typed("1\n0\n2.5e1\n") + [SPACE] + typed("\n\n") + [ESCAPE],
                HEAD + ["a:b:", "c:", "d=0.000000", D_ZERO, "s1=s2=0.000000", "", MENU1, MENU2],
                (13, 1), None, 25),
    "AGAIN": ([], typed("1\n-3\n2\n") + [SPACE] + typed("1\n2\n1\n") + [ESCAPE],
              HEAD + ["a:1", "b:2", "c:1", "d=0.000000", D_ZERO, "s1=s2=-1.000000", "", MENU1,
                      MENU2], (14, 1), None, 25),
    # Ctrl-C as the closing key, read from the BIOS, is another key: the program ends as usual.
    "CTRLC": ([], typed("1\n-3\n2\n") + [0x2E03], WORKED, (15, 1), None, 25),
    # Ctrl-Z at the start of a line ends the input: no key is awaited, and the program ends on
    # a fresh line (DOSBox echoes Ctrl-Z as its glyph, MS-DOS as ^Z).
    "CTRLZ": ([], typed("1\n") + [0x2C1A, 0x1C0D], HEAD + ["a:1", "b:\x1a"], (8, 1), None, 25),
    # Ctrl-Z within a line hands what is typed before it over, as Ctrl-D does on Linux: b reads
    # -3, and c takes 2 before the second Ctrl-Z ends the input; the report follows on a row of
    # its own and, the input ended, no key is awaited.
    "CTRLZMID": ([], typed("1\n-") + [0x2C1A] + typed("3\n2") + [0x2C1A, 0x2C1A, 0x1C0D],
                 HEAD + ["a:1", "b:-\x1a3", "c:2\x1a\x1a", "d=1.000000", D_POS, "s1=1.000000",
                         "s2=2.000000", "", MENU1, MENU2], (15, 1), None, 25),
    # The clear takes the colours under the cursor at start-up, without the blink bit, for the
    # whole screen of the current mode.
    "COLOURS": (["SCREEN A 9E"], typed("1\n2\n1\n") + [ESCAPE],
                HEAD + ["a:1", "b:2", "c:1", "d=0.000000", D_ZERO, "s1=s2=-1.000000", "", MENU1,
                        MENU2], (14, 1), 0x1E, 25),
    "ROWS50": (["SCREEN M 50", "SCREEN A 5A"], typed("1\n-3\n2\n") + [ESCAPE], WORKED, (15, 1),
               0x5A, 50),
}


def read_screen(data):
    cols, rows, x, y = data[0], data[1], data[2], data[3]
    cells = data[4:]
    text, colours = [], []
    for r in range(rows):
        row = cells[2 * cols * r:2 * cols * (r + 1)]
        text.append(bytes(row[0::2]).decode("cp437").rstrip())
        colours.append(set(row[1::2]))
    return cols, rows, (y + 1, x + 1), text, colours


def cmd_screen(args):
    s = Session(args.build)
    try:
        for name, (setup, keys, _, _, _, _) in SCREENS.items():
            s.batch.append("SCREEN M 3")
            s.batch.extend(setup)
            s.batch.append(put_keys(keys))
            s.batch.append("SECONDO")
            s.batch.append("IF ERRORLEVEL 1 ECHO %s>>STATUS.LOG" % name)
            s.batch.append("SCREEN D %s.SCR" % name)
            s.batch.append("PUTKEYS /C %s>>KEYS.LOG" % name)
        s.batch.append("SCREEN M 3")
        finished = s.run(args.timeout)
        if not finished:
            print("DOSBox did not finish in time")
        left = dict(line.split() for line in (s.get("KEYS.LOG") or b"").decode().splitlines())
        nonzero = set((s.get("STATUS.LOG") or b"").decode().split())
        failed = 0
        for name, (_, _, rows, cursor, colours, nrows) in SCREENS.items():
            data = s.get(name + ".SCR")
            problems = []
            if data is None:
                problems.append("no screen")
            else:
                _, got_rows, got_cursor, text, cells = read_screen(data)
                want = rows + [""] * (nrows - len(rows))
                if got_rows != nrows:
                    problems.append("%d rows, expected %d" % (got_rows, nrows))
                for i, (g, w) in enumerate(zip(text, want)):
                    if g != w:
                        problems.append("row %d: %r, expected %r" % (i + 1, g, w))
                if got_cursor != cursor:
                    problems.append("cursor at %s, expected %s" % (got_cursor, cursor))
                if colours is not None:
                    for i, c in enumerate(cells):
                        if c != {colours}:
                            problems.append("row %d colours %s, expected %02X" %
                                            (i + 1, ",".join("%02X" % v for v in sorted(c)),
                                             colours))
                            break
            if name in nonzero:
                problems.append("exit status not 0")
            if left.get(name) != "0":
                problems.append("keys left in the buffer: %s" % left.get(name))
            if problems:
                failed += 1
                more = ["(%d more)" % (len(problems) - 8)] if len(problems) > 8 else []
                print("%s:\n  %s" % (name, "\n  ".join(problems[:8] + more)))
        print("dos screen: %d sessions, %d failed" % (len(SCREENS), failed))
        return 1 if failed or not finished else 0
    finally:
        s.close()


def main():
    # A stopped harness (a CI timeout) still stops its DOSBox.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter,
                                 epilog=__doc__.split("\n", 2)[2])
    sub = ap.add_subparsers(dest="mode", required=True)
    p = sub.add_parser("redirected")
    p.add_argument("build")
    p.add_argument("linux")
    p.add_argument("--count", type=int, default=20000)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--passes", type=int, default=14)
    p.add_argument("--timeout", type=float, default=600)
    p.set_defaults(func=cmd_redirected)
    p = sub.add_parser("screen")
    p.add_argument("build")
    p.add_argument("--timeout", type=float, default=120)
    p.set_defaults(func=cmd_screen)
    args = ap.parse_args()
    sys.exit(args.func(args))


if __name__ == "__main__":
    main()
