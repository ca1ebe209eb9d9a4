#!/usr/bin/python3
"""Kills the lesson player and the pharmacy register with SIGKILL at random moments while
they store, and checks after every kill that each store they reported is there whole.

Each program runs on a copy of its demo folder, on the X display, worked with xdotool as a
person would. A store counts as reported when the program writes its courseware.store line,
which it does once the COMMIT has returned, at the moment the person is told it is stored.
After each kill the stores are opened with sqlite3 (which rolls back or replays a journal
the kill left) and must pass PRAGMA integrity_check; the rows must then be exactly what the
earlier rows and the reported stores make them, with the one store in flight at the kill
either wholly there or wholly absent. The next round starts the program again on the same
folder, so any damage adds up.

Every wait is for a state (a window shown and holding the keyboard, a line logged) with a
generous bound; a bound passed is reported as a timeout, never as lost data.

  kill-test.py --build DIR [--count N] [--replay N] [--program lessonplayer|medstock|both] [--keep]

With KILL_TEST_SCREENSHOTS=FOLDER a wait that runs out leaves a picture of the screen there.
"""

import argparse
import os
import queue
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

STORE_LINE = re.compile(r"stored (.+) (\w+) (insert|update|delete) rowid (-?\d+) changes (\d+)\s*$")
WINDOW_TIMEOUT = 30.0  # a window on a loaded machine, or a program starting
STORE_TIMEOUT = 20.0  # a store's line after the key that asks for it


class Timeout(Exception):
    pass


class Ended(Exception):
    """The program under test ended (killed by the plan) while the driver waited."""


# The program being driven: a wait ends as soon as it has ended.
current = None


def xdotool(*args):
    try:
        return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                              timeout=30).stdout.strip()
    except subprocess.TimeoutExpired:
        return ""


def wait_until(what, predicate, timeout):
    deadline = time.monotonic() + timeout
    while True:
        if current is not None and current.process.poll() is not None:
            raise Ended()
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            shots = os.environ.get("KILL_TEST_SCREENSHOTS")
            if shots and shutil.which("import"):
                subprocess.run(["import", "-window", "root",
                                os.path.join(shots, f"timeout-{time.time():.0f}.png")])
            raise Timeout(what)
        time.sleep(0.03)


def window(title, pid, timeout=WINDOW_TIMEOUT):
    """The first visible window of the process whose title matches."""
    def find():
        ids = xdotool("search", "--all", "--onlyvisible", "--pid", pid, "--name", title).split()
        return ids[0] if ids else None
    return wait_until(f"window {title!r}", find, timeout)


def gone(title, pid, timeout=WINDOW_TIMEOUT):
    wait_until(f"window {title!r} to go",
               lambda: not xdotool("search", "--all", "--onlyvisible", "--pid", pid, "--name", title), timeout)


def focused(win, timeout=WINDOW_TIMEOUT):
    wait_until(f"focus on window {win}", lambda: xdotool("getwindowfocus", "-f") == win, timeout)


def focused_window(title, pid):
    win = window(title, pid)
    focused(win)
    return win


def geometry(win):
    values = {}
    for line in xdotool("getwindowgeometry", "--shell", win).splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value) if value.isdigit() else 0
    return values.get("WIDTH", 0), values.get("HEIGHT", 0)


class Program:
    """One run of a program on the display, its store lines read from its standard error."""

    def __init__(self, binary, folder):
        env = dict(os.environ)
        env["QT_QPA_PLATFORM"] = "xcb"
        rules = [r for r in env.get("QT_LOGGING_RULES", "").split(";") if r]
        env["QT_LOGGING_RULES"] = ";".join(rules + ["courseware.store.info=true"])
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        self.process = subprocess.Popen([binary], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.pid = self.process.pid
        self.lines = queue.Queue()
        self.killed = False
        self.ended_early = False
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.process.stderr:
            match = STORE_LINE.search(raw.decode("utf-8", "replace"))
            if match:
                self.lines.put((match.group(2), match.group(3), int(match.group(4)), int(match.group(5))))
        self.lines.put(None)

    def store(self, timeout=STORE_TIMEOUT):
        """The next store line: (table, kind, rowid, changes)."""
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise Timeout("a store line")
        if line is None:
            raise Ended()
        return line

    def kill(self):
        """SIGKILL; True when it found the program still running."""
        if self.process.poll() is not None:
            return False
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            return False
        self.process.wait()
        self.killed = self.process.returncode == -signal.SIGKILL
        return self.killed

    def finish(self, timeout=WINDOW_TIMEOUT):
        try:
            self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()

    def reported(self):
        """Store lines not yet taken, up to the end of the output."""
        out = []
        while True:
            try:
                line = self.lines.get(timeout=10)
            except queue.Empty:
                return out
            if line is None:
                return out
            out.append(line)


def ended_by_itself(tally, program, n):
    """A program that ends while the driver waits on it, and not by the plan's kill, has
    crashed or given up: that is a failure of its own, not a kill."""
    program.process.wait()
    if not program.killed and not program.ended_early:
        program.ended_early = True
        tally.crashed += 1
        print(f"  round {n}: ENDED by itself (exit status {program.process.returncode})")


class KillPlan:
    """Where this round's kill falls: a delay after the key that asks for store number
    `trigger`, or (trigger None) a delay after the program's start."""

    def __init__(self, rng, triggers, store_file, late_ms=3000, last_ends=False):
        choice = rng.random()
        self.store_file = store_file
        # Killed the moment the store's journal shows the write under way (the rollback
        # journal there, or the write-ahead log growing), rather than after a delay.
        self.in_write = False
        if choice < 0.75:
            self.trigger = rng.randrange(triggers)
            self.in_write = rng.random() < 0.3
            # Timed from the start of the xdotool that sends the key: mostly within the
            # milliseconds it takes the key to arrive and the store to be written,
            # sometimes past it. A program that ends after its last store leaves only a
            # short time to kill it in.
            if last_ends and self.trigger == triggers - 1 or rng.random() < 0.7:
                self.delay = rng.uniform(0, 0.030)
            else:
                self.delay = rng.uniform(0, 0.400)
        else:
            self.trigger = None
            self.delay = rng.uniform(0, late_ms / 1000)
        self.timer = None
        self.caught_in_write = False

    def describe(self):
        if self.in_write:
            return f"in the write of store {self.trigger + 1}"
        where = "start" if self.trigger is None else f"store {self.trigger + 1}"
        return f"{self.delay * 1000:.0f} ms after {where}"

    def journal(self):
        """What shows a write under way: the rollback journal's presence, the log's size."""
        def size(suffix):
            try:
                return os.stat(self.store_file + suffix).st_size
            except FileNotFoundError:
                return None
        return size("-journal") is not None, size("-wal")

    def arm_at_start(self, program):
        if self.trigger is None:
            self.timer = threading.Timer(self.delay, program.kill)
            self.timer.start()

    def store(self, program, index, *keys):
        """Sends the xdotool command that asks for store `index`; True when the round is
        over. For the planned store the kill is timed from the command's start, so it can
        fall before the program has the key, while it writes, or after."""
        if self.trigger != index:
            xdotool(*keys)
            return program.process.poll() is not None
        journal_before, wal_before = self.journal()
        sender = subprocess.Popen(["xdotool", *map(str, keys)], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        if self.in_write:
            deadline = time.monotonic() + STORE_TIMEOUT
            while time.monotonic() < deadline and program.process.poll() is None:
                journal, wal = self.journal()
                if (journal and not journal_before) or (wal or 0) > (wal_before or 0):
                    if program.kill():
                        self.caught_in_write = True
                    break
        else:
            time.sleep(self.delay)  # the kill moment itself, not a wait for a state
        program.kill()
        try:
            sender.wait(30)
        except subprocess.TimeoutExpired:
            sender.kill()
        return True

    def cancel(self):
        if self.timer:
            self.timer.cancel()


# --- the stores' expected contents -------------------------------------------------------

class Op:
    def __init__(self, kind, table, fields, rowid=None):
        self.kind, self.table, self.fields, self.rowid = kind, table, fields, rowid
        self.reported = False

    def __repr__(self):
        return f"{self.kind} {self.table} rowid {self.rowid}"


def read_table(path, table):
    """(integrity result, {rowid: {column: value}}); opening rolls back or replays a journal."""
    con = sqlite3.connect(f"file:{path}?mode=rw", uri=True, timeout=10)
    try:
        integrity = [r[0] for r in con.execute("PRAGMA integrity_check").fetchall()]
        cur = con.execute(f'SELECT rowid AS "rowid", * FROM "{table}"')
        names = [d[0] for d in cur.description]
        rows = {}
        for r in cur.fetchall():
            row = dict(zip(names, r))
            rows[row.pop("rowid")] = row
        return integrity, rows
    finally:
        con.close()


def integrity_of(path):
    con = sqlite3.connect(f"file:{path}?mode=rw", uri=True, timeout=10)
    try:
        return [r[0] for r in con.execute("PRAGMA integrity_check").fetchall()]
    finally:
        con.close()


def holds(value, want):
    return want(value) if callable(want) else value == want


def expectation(before, ops):
    """Rows by rowid with what each field must be, and the inserts whose rowid is unknown."""
    rows = {rid: dict(fields) for rid, fields in before.items()}
    wild = []
    for op in ops:
        if op.kind == "insert":
            if op.rowid is None:
                wild.append(op.fields)
            else:
                rows[op.rowid] = dict(op.fields)
        elif op.kind == "update":
            if op.rowid in rows:
                rows[op.rowid].update(op.fields)
        elif op.kind == "delete":
            rows.pop(op.rowid, None)
    return rows, wild


def matches(actual, rows, wild):
    if any(rid not in actual for rid in rows):
        return False
    for rid, want in rows.items():
        if not all(holds(actual[rid].get(k), v) for k, v in want.items()):
            return False
    extra = [actual[rid] for rid in actual if rid not in rows]
    if len(extra) != len(wild):
        return False
    return all(all(holds(row.get(k), v) for k, v in want.items()) for row, want in zip(extra, wild))


class Tally:
    def __init__(self, name):
        self.name = name
        self.rounds = self.kills = self.reported = self.checked = 0
        self.lost = self.corrupt = self.timeouts = self.crashed = 0
        # Kills that came after the key asking for a store and before its line: the store
        # found not written, or written (committed, its line not yet out).
        self.inflight_absent = self.inflight_written = 0
        self.in_write = 0  # kills while the store's journal showed a write under way
        self.started = time.monotonic()
        self.ended = None

    def end(self):
        self.ended = time.monotonic()
        return self

    def line(self):
        seconds = (self.ended or time.monotonic()) - self.started
        inflight = self.inflight_absent + self.inflight_written
        return (f"{self.name}: kills {self.kills}, stores reported {self.reported}, stores checked "
                f"{self.checked}, lost {self.lost}, corrupt {self.corrupt}, timeouts {self.timeouts}, "
                f"ended by themselves {self.crashed}, rounds {self.rounds}, in flight at the kill "
                f"{inflight} ({self.inflight_written} already written, {self.in_write} in a write), "
                f"{seconds:.0f} s")


def check(tally, label, path, table, before, ops, other_files=()):
    """Compares the store with what the round's reported stores make of `before`; returns
    the rows as they are, the next round's starting point."""
    for extra in other_files:
        result = integrity_of(extra)
        if result != ["ok"]:
            tally.corrupt += 1
            print(f"  {label}: CORRUPT {extra}: {'; '.join(result[:5])}")
    integrity, actual = read_table(path, table)
    if integrity != ["ok"]:
        tally.corrupt += 1
        print(f"  {label}: CORRUPT {path}: {'; '.join(integrity[:5])}")
    reported = [op for op in ops if op.reported]
    # At most one store was asked for and not reported when the kill came: the last one.
    inflight = [op for op in ops if not op.reported][:1]
    tally.checked += len(reported)
    rows, wild = expectation(before, reported)
    if matches(actual, rows, wild):
        tally.inflight_absent += len(inflight)
        return actual
    if inflight:
        rows, wild = expectation(before, reported + inflight)
        if matches(actual, rows, wild):
            tally.inflight_written += 1
            return actual
    # A row the reported stores leave otherwise than they are: the last store to it is lost.
    rows, _ = expectation(before, reported)
    last = {op.rowid: op for op in reported}
    lost = [op for rid, op in last.items()
            if (rid in actual) != (rid in rows)
            or (rid in rows and not all(holds(actual[rid].get(k), v) for k, v in rows[rid].items()))]
    if lost:
        tally.lost += len(lost)
        print(f"  {label}: LOST reported stores: {lost}")
    else:
        tally.corrupt += 1
        changed = sorted(rid for rid in set(actual) | set(before)
                         if actual.get(rid) != before.get(rid))
        print(f"  {label}: CORRUPT: rows changed beyond the reported stores ({inflight} in flight): "
              f"rowids {changed[:10]}")
    return actual


def take_reported(tally, program, ops):
    """Marks the round's stores whose lines came before the end of the output."""
    pending = [op for op in ops if not op.reported]
    for table, kind, rowid, changes in program.reported():
        tally.reported += 1
        for op in pending:
            if op.kind == kind and op.table == table:
                op.reported = True
                if op.rowid is None:
                    op.rowid = rowid
                pending.remove(op)
                break


def expect_store(tally, program, op):
    table, kind, rowid, changes = program.store()
    tally.reported += 1
    if kind != op.kind or table != op.table:
        raise Timeout(f"{op.kind} of {op.table}, got {kind} of {table}")
    if op.rowid is None:
        op.rowid = rowid
    elif op.rowid != rowid:
        raise Timeout(f"{op.kind} of rowid {op.rowid}, got rowid {rowid}")
    op.reported = True


# --- the lesson player --------------------------------------------------------------------

def lesson_answers(frames_path, page, wrong_rounds):
    """Where a student whose row holds page starts (the lesson resumes there, or at the
    first frame), and the answers that follow as actions: (kind, point or text, the page
    it leaves the student on, right answers counted, wrong answers counted). Up to
    wrong_rounds times a question is first answered wrong where that leads to a counted
    frame that leads straight back, so a lesson has the six answers a grade needs."""
    con = sqlite3.connect(f"file:{frames_path}?mode=ro", uri=True)
    con.row_factory = sqlite3.Row
    frames = {r["N"]: r for r in con.execute("SELECT * FROM wopr1")}
    first = con.execute("SELECT N FROM wopr1 ORDER BY rowid LIMIT 1").fetchone()[0]
    con.close()

    def still(f):  # a picture of its own and nothing moving over it
        return f["Image1"] not in (None, "w") and f["Image2"] in (None, "w")

    def answer_area(f):
        x0, y0, x1, y1 = (f[k] or 0 for k in ("Yes_x0", "Yes_y0", "Yes_x1", "Yes_y1"))
        return (x0, y0, x1, y1) if x1 > x0 and y1 > y0 else None

    def free_point(f):  # on the picture, off the answer and every box over the picture
        boxes = [(f[p + "_x"], f[p + "_y"], f[p + "_w"], f[p + "_h"])
                 for p in ("Memo1", "Memo2", "Html", "List1", "Edit")
                 if (f[p + "_w"] or 0) > 0 and (f[p + "_h"] or 0) > 0]
        area = answer_area(f)
        if area:
            boxes.append((area[0], area[1], area[2] - area[0], area[3] - area[1]))
        return next(((x, y) for y in range(20, 400, 20) for x in range(20, 600, 20)
                     if not any(bx <= x <= bx + bw and by <= y <= by + bh for bx, by, bw, bh in boxes)),
                    None)

    def click(point, to, right):
        # A click is counted by the frame it leads to.
        counted = to in frames and frames[to]["Kk"] == 1
        return ("click", point, to, int(counted and right), int(counted and not right))

    start = page if page in frames else first
    steps = []
    n = start
    while len(steps) < 24 and n in frames and still(frames[n]):
        f = frames[n]
        zedit = (f["Zedit"] or "").strip()
        if zedit and (f["Edit_w"] or 0) > 0:
            steps.append(("type", zedit, f["N_werno"], 1, 0))
        elif zedit:
            break  # a list: not answered here
        elif answer_area(f):
            area, back = answer_area(f), frames.get(f["N_Noy"])
            loop = (back is not None and still(back) and not answer_area(back) and back["Kk"] == 1
                    and back["N_Noy"] == n and f["Kk"] == 0 and free_point(f) and free_point(back))
            if wrong_rounds > 0 and loop:
                # Wrong, counted by the frame it leads to; back from there uncounted, and
                # this frame's Kk 0 clears the streak.
                steps.append(click(free_point(f), back["N"], False))
                steps.append(click(free_point(back), n, False))
                wrong_rounds -= 1
                continue
            steps.append(click(((area[0] + area[2]) // 2, (area[1] + area[3]) // 2), f["N_werno"], True))
        else:
            point = free_point(f)
            if point is None:
                break
            steps.append(click(point, f["N_Noy"], False))
        n = steps[-1][2]
    return start, steps


def stored_grade(previous, right, wrong):
    """The grade the results store, as the program computes it (halves to even)."""
    if previous == 0:
        return round(500.0 * right / (right + wrong)) / 100
    return round((previous + 5.0 * right / (right + wrong)) * 50) / 100


def lessonplayer_round(tally, binary, folder, rng, n, state, ctx):
    ops = ctx["ops"]
    # Now and then a student of an earlier round signs in again: no store at the sign-in,
    # and the results add to what the row holds.
    returning = [rid for rid, row in state["before"].items() if row["Fio"] in state["code_words"]]
    if returning and rng.random() < 0.3:
        rowid = rng.choice(sorted(returning))
        row = state["before"][rowid]
        code_word, signin = state["code_words"][row["Fio"]], None
        start, steps = lesson_answers(state["frames"], row["Page"], rng.choice([0, 6]))
        earlier, grade = row["Rejting"], row["ocenka"]
    else:
        rowid, name, group = None, f"Kill{n}", f"G{n}"
        code_word = state["code_words"][name] = f"kw{n}x{rng.randrange(10**6)}"
        signin = Op("insert", "reg", {"Fio": name, "Gruppa": group, "Rejting": 0, "Page": 0, "ocenka": 0,
                                      "Word": lambda v: isinstance(v, str) and v.startswith("argon2id:")})
        start, steps = lesson_answers(state["frames"], 0, rng.choice([0, 6]))
        earlier, grade = 0.0, 0
    # Half the lessons go as far as the path goes, the others stop anywhere on it.
    answered = len(steps) if rng.random() < 0.5 else rng.randrange(len(steps) + 1)
    page = start if answered == 0 else steps[answered - 1][2]
    right = sum(step[3] for step in steps[:answered])
    wrong = sum(step[4] for step in steps[:answered])
    if right + wrong > 5:
        grade = stored_grade(grade, right, wrong)
    results = Op("update", "reg", {"Page": page, "Rejting": earlier + right - wrong, "ocenka": grade}, rowid)
    stores = 2 if signin else 1
    plan = ctx["plan"] = KillPlan(rng, stores, os.path.join(folder, "reg.db"), last_ends=True)
    print(f"  round {n}: kill {plan.describe()}, {'new student' if signin else f'rowid {rowid} again'}, "
          f"{answered} steps, {right} right and {wrong} wrong answers", flush=True)
    global current
    program = current = ctx["program"] = Program(binary, folder)
    plan.arm_at_start(program)
    try:
        pid = program.pid
        splash = focused_window("^zastavka", pid)
        xdotool("mousemove", "--window", splash, 400, 300, "click", "--repeat", 2, "--delay", 80, 1)
        signin_window = focused_window("Регистрация", pid)
        xdotool("type", "--delay", 30, code_word)
        xdotool("key", "Return")  # looks the word up; a new student's row is begun
        # The registration group shown: the window grows to hold it.
        wait_until("the registration group", lambda: geometry(signin_window)[1] > 120, WINDOW_TIMEOUT)
        if signin:
            xdotool("mousemove", "--window", signin_window, 370, 43, "click", 1)  # the name box
            xdotool("type", "--delay", 30, signin.fields["Fio"])
            xdotool("key", "Return")  # on to the group
            xdotool("type", "--delay", 30, signin.fields["Gruppa"])
            xdotool("key", "Return", "Tab")  # the check box, then «Внести изменеия»
            ops.append(signin)
            if plan.store(program, 0, "key", "Return"):
                return program, ops
            expect_store(tally, program, signin)
            results.rowid = signin.rowid
        else:
            xdotool("key", "Return")  # «Внести изменеия», nothing changed: nothing written

        lesson = focused_window("^Form1", pid)
        for kind, what, _, _, _ in steps[:answered]:
            if kind == "click":
                xdotool("mousemove", "--window", lesson, what[0], what[1], "click", 1)
            else:
                xdotool("type", "--delay", 30, what)
                xdotool("key", "Return")
        width, _ = geometry(lesson)
        xdotool("mousemove", "--window", lesson, width - 25, 20, "click", 1)  # «Закончить урок»
        gone("^Form1", pid)
        panel = window("^ $", pid)
        focused(panel)
        w, h = geometry(panel)
        ops.append(results)
        # A click on the panel: store and end.
        if plan.store(program, stores - 1, "mousemove", "--window", panel, w - 16, h - 16, "click", 1):
            return program, ops
        expect_store(tally, program, results)
        program.finish()
        return program, ops
    except Ended:
        ended_by_itself(tally, program, n)
        return program, ops
    finally:
        plan.cancel()


def lay_out(generator, folder):
    """The program's demo folder, as its own generator writes it."""
    done = subprocess.run([generator, folder], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"kill-test: {generator} {folder} failed:\n{done.stdout}{done.stderr}")


def run_lessonplayer(args, rng):
    tally = Tally("lessonplayer")
    folder = os.path.join(args.work, "lessonplayer")
    lay_out(os.path.join(args.build, "bin", "lessonplayer-demo"), folder)
    reg = os.path.join(folder, "reg.db")
    frames = os.path.join(folder, "wopr1.db")
    _, before = read_table(reg, "reg")
    # The students the rounds signed in, by name, with their code words.
    state = {"frames": frames, "code_words": {}, "before": before}
    binary = os.path.join(args.build, "bin", "lessonplayer")
    n = 0
    while tally.kills < args.count and n < 5 * args.count + 10:
        n += 1
        tally.rounds += 1
        ctx = {"program": None, "ops": [], "plan": None}
        try:
            lessonplayer_round(tally, binary, folder, rng, n, state, ctx)
        except Timeout as e:
            tally.timeouts += 1
            print(f"  round {n}: TIMEOUT waiting for {e}")
        program, ops = ctx["program"], ctx["ops"]
        if program:
            if program.kill() or program.killed:
                tally.kills += 1
                if ctx["plan"] and ctx["plan"].caught_in_write:
                    tally.in_write += 1
            elif program.process.returncode != 0:
                ended_by_itself(tally, program, n)
            take_reported(tally, program, ops)
        before = state["before"] = check(tally, f"round {n}", reg, "reg", before, ops, [frames])
    return tally


# --- the pharmacy register ----------------------------------------------------------------

def medstock_round(tally, binary, folder, rng, n, ctx):
    ops = ctx["ops"]
    deleting = rng.random() < 0.5
    plan = ctx["plan"] = KillPlan(rng, 3 if deleting else 2, os.path.join(folder, "vuviza.mdb"),
                                  late_ms=2500)
    print(f"  round {n}: kill {plan.describe()}{', with delete' if deleting else ''}", flush=True)
    global current
    program = current = ctx["program"] = Program(binary, folder)
    plan.arm_at_start(program)
    try:
        pid = program.pid
        main = window("^Аптека$", pid)

        def back_to_main():
            # Without a window manager the keyboard stays with a window that has gone.
            xdotool("mousemove", "--window", main, 300, 20, "click", 1)
            xdotool("key", "Escape")
            focused(main)

        back_to_main()
        added = Op("insert", "lekarstva", {"nazvanie": f"Kill{n}a", "latinskoenazvanie": f"Necatum{n}a"})
        xdotool("key", "Insert")  # «Добавить»
        focused_window("^Добавление$", pid)
        xdotool("type", "--delay", 30, added.fields["nazvanie"])
        xdotool("key", "Tab")
        xdotool("type", "--delay", 30, added.fields["latinskoenazvanie"])
        ops.append(added)
        if plan.store(program, 0, "key", "Return"):  # «Сохранить»
            return program, ops
        expect_store(tally, program, added)
        gone("^Добавление$", pid)

        edited = Op("update", "lekarstva", {"nazvanie": f"Kill{n}b", "latinskoenazvanie": f"Necatum{n}b"},
                    added.rowid)
        back_to_main()
        xdotool("key", "F2")  # «Изменить» the new medicine, still current
        focused_window("^Изменение$", pid)
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", 30, edited.fields["nazvanie"])
        xdotool("key", "Tab")
        xdotool("type", "--delay", 30, edited.fields["latinskoenazvanie"])
        ops.append(edited)
        if plan.store(program, 1, "key", "Return"):
            return program, ops
        expect_store(tally, program, edited)
        gone("^Изменение$", pid)

        if deleting:
            removed = Op("delete", "lekarstva", {}, added.rowid)
            back_to_main()
            xdotool("key", "ctrl+Delete")  # «Удалить»
            focused_window("^Внимание!$", pid)
            ops.append(removed)
            if plan.store(program, 2, "key", "Return"):  # «Да»
                return program, ops
            expect_store(tally, program, removed)
            gone("^Внимание!$", pid)
        return program, ops
    except Ended:
        ended_by_itself(tally, program, n)
        return program, ops
    finally:
        plan.cancel()


def run_medstock(args, rng):
    tally = Tally("medstock")
    folder = os.path.join(args.work, "medstock")
    lay_out(os.path.join(args.build, "bin", "medstock-demo"), folder)
    store = os.path.join(folder, "vuviza.mdb")
    _, before = read_table(store, "lekarstva")
    binary = os.path.join(args.build, "bin", "medstock")
    for n in range(1, args.count + 1):
        tally.rounds += 1
        ctx = {"program": None, "ops": [], "plan": None}
        try:
            medstock_round(tally, binary, folder, rng, n, ctx)
        except Timeout as e:
            tally.timeouts += 1
            print(f"  round {n}: TIMEOUT waiting for {e}")
        program, ops = ctx["program"], ctx["ops"]
        if program:
            # A kill planned past the round's last store falls here, between stores.
            if program.kill() or program.killed:
                tally.kills += 1
                if ctx["plan"] and ctx["plan"].caught_in_write:
                    tally.in_write += 1
            elif program.process.returncode != 0:
                ended_by_itself(tally, program, n)
            take_reported(tally, program, ops)
        before = check(tally, f"round {n}", store, "lekarstva", before, ops)
    return tally


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder (programs in bin/)")
    parser.add_argument("--count", type=int, default=100, help="kills per program")
    parser.add_argument("--replay", type=int, default=None)
    parser.add_argument("--program", choices=["lessonplayer", "medstock", "both"], default="both")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    if not os.environ.get("DISPLAY"):
        sys.exit("kill-test: not met, no X display (run under xvfb-run)")
    if shutil.which("xdotool") is None:
        sys.exit("kill-test: not met, xdotool is not installed")
    number = args.replay if args.replay is not None else random.SystemRandom().randrange(2**31)
    print(f"kill-test: run {number} (replay with --replay {number}), {args.count} kills each", flush=True)
    args.work = tempfile.mkdtemp(prefix="kill-test-")
    tallies = []
    try:
        for name, run in (("lessonplayer", run_lessonplayer), ("medstock", run_medstock)):
            if args.program in (name, "both"):
                print(f"== {name}", flush=True)
                # One generator per program, so each replays alone with the same number.
                tallies.append(run(args, random.Random(f"{number}-{name}")).end())
                print(tallies[-1].line(), flush=True)
    finally:
        if args.keep:
            print(f"kill-test: folders kept in {args.work}")
        else:
            shutil.rmtree(args.work, ignore_errors=True)
    print()
    for t in tallies:
        print(t.line())
    bad = [t for t in tallies if t.lost or t.corrupt]
    short = [t for t in tallies if t.kills < args.count or t.timeouts or t.crashed]
    if bad:
        print("kill-test: data NOT MET: " + ", ".join(f"{t.name} lost {t.lost}, corrupt {t.corrupt}"
                                                      for t in bad))
    if short:
        print("kill-test: runs not met: " + ", ".join(
            f"{t.name} {t.kills} kills, {t.timeouts} timeouts, {t.crashed} ended by themselves" for t in short))
    if not bad and not short:
        print("kill-test: every reported store survived every kill")
    sys.exit(1 if bad or short else 0)


if __name__ == "__main__":
    main()
