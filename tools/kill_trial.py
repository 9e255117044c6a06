#!/usr/bin/env python3
"""Kill trial: runs the real `nightcap --headless --autoplay` from one saved state again and again, kills it with
SIGKILL at a random moment, and checks what the next start finds.

A headless run is a pure function of its inputs (the game's seed among them, --game-seed), so an uncut reference
run from the same state makes the same saves in the same order; with --verbose the game names each committed save
by a digest of what it stored. After each kill the state on disk (the record, every part, the guide, the gold piles)
must be exactly one of those saves (or the state before the run), never older than the last save the killed run had
reported done, and a start on it must report that save's gold, unlocks and guide.

  tools/kill_trial.py --nightcap build/nightcap --runs 1000
Exit status 0 when every run was consistent, 1 otherwise; the figures are printed at the end.
"""

import argparse
import json
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

SAVE_DONE = re.compile(r"SaveData: save (\d+) done \(digest ([0-9a-f]{16})\)")
GENERATION_KEY = "SaveGeneration"
# When the save was made: the wall clock's, so never the same in two runs.
SAVE_TIME_KEY = "SaveTime"
RECORD_COPY_KEY = "PlayerData.saved"
GUIDE_KEY = "Guide"


def fnv1a64(entries):
    """The game's digest of a save: FNV-1a 64 over key NUL value NUL, in key order."""
    value = 0xCBF29CE484222325
    for key, text in sorted(entries.items()):
        for chunk in (key.encode(), b"\0", text.encode(), b"\0"):
            for byte in chunk:
                value ^= byte
                value = (value * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % value


def read_state(data_dir, save_name):
    """What a save on disk holds: the store's entries (the kept copies left out) with the record the game loads."""
    entries = {}
    db = os.path.join(data_dir, "prefs.db")
    if os.path.isfile(db):
        # Read-write: a crash may leave a hot journal, which any opener rolls back first, as the game's next start
        # would.
        connection = sqlite3.connect(db)
        try:
            for key, text in connection.execute("SELECT key, value FROM kv"):
                if key not in (GENERATION_KEY, SAVE_TIME_KEY) and ".corrupt-" not in key:
                    entries[key] = text
        finally:
            connection.close()
    if RECORD_COPY_KEY not in entries:
        # A store without the record's copy keeps its record in the file alone.
        path = os.path.join(data_dir, save_name)
        if os.path.isfile(path):
            with open(path, encoding="utf-8", errors="replace") as f:
                entries[RECORD_COPY_KEY] = f.read()
    return entries


def expected_report(entries):
    """Gold, unlocked counts per part and guide states as a start on this state must report them."""
    gold = 0
    record = entries.get(RECORD_COPY_KEY, "")
    if record:
        try:
            gold = json.loads(record).get("currencyDic", {}).get("Gold", 0)
        except ValueError:
            gold = None
    unlocked = {}
    for tag in ("PLOT", "WINE", "WINE_SEAT", "DANCE_SEAT"):
        if tag in entries:
            try:
                items = json.loads(entries[tag])
                unlocked[tag] = sum(1 for item in items.values() if isinstance(item, dict) and item.get("isUnlock"))
            except (ValueError, AttributeError):
                pass
    guide = None
    if GUIDE_KEY in entries:
        try:
            guide = json.loads(entries[GUIDE_KEY])
        except ValueError:
            pass
    return gold, unlocked, guide


def run(binary, args, env, timeout=120):
    return subprocess.run([binary] + args, env=env, capture_output=True, text=True, timeout=timeout)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--nightcap", required=True, help="the nightcap executable")
    parser.add_argument("--runs", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=1, help="seed of the kill moments")
    parser.add_argument("--game-seed", type=int, default=1,
                        help="the game's seed: the reference and every killed run must play the same game")
    parser.add_argument("--warmup", type=float, default=30.0, help="simulated seconds played before the trial")
    parser.add_argument("--seconds", type=float, default=150.0, help="simulated seconds of each killed run")
    parser.add_argument("--save-name", default="PlayerData.txt")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    parser.add_argument("--verbose", action="store_true")
    options = parser.parse_args()

    env = dict(os.environ)
    work = tempfile.mkdtemp(prefix="nightcap-kill-trial-")
    rng = random.Random(options.seed)
    try:
        base = os.path.join(work, "base")
        game = ["--seed", str(options.game_seed)]
        warm = run(options.nightcap,
                   ["--headless", "--autoplay", "--seconds", str(options.warmup), "--data-dir", base] + game, env)
        if warm.returncode != 0:
            print("kill trial: the warm-up run failed:", warm.stderr.strip(), file=sys.stderr)
            return 2
        play = ["--headless", "--autoplay", "--seconds", str(options.seconds), "--verbose"] + game

        # The reference: the saves an uncut run makes, in order, after the state it starts from.
        reference = os.path.join(work, "reference")
        shutil.copytree(base, reference, symlinks=True)
        start_state = read_state(base, options.save_name)
        began = time.monotonic()
        uncut = run(options.nightcap, play + ["--data-dir", reference], env)
        wall = time.monotonic() - began
        if uncut.returncode != 0:
            print("kill trial: the reference run failed:", uncut.stderr.strip(), file=sys.stderr)
            return 2
        sequence = [fnv1a64(start_state)]
        states = {sequence[0]: start_state}
        for match in SAVE_DONE.finditer(uncut.stderr):
            sequence.append(match.group(2))
        final_state = read_state(reference, options.save_name)
        final = fnv1a64(final_state)
        if sequence[-1] != final:
            # A build that does not name its saves: its only save is the one at the quit.
            sequence.append(final)
        states[final] = final_state
        position = {digest: i for i, digest in enumerate(sequence)}

        trial = os.path.join(work, "trial")
        counts = {"runs": 0, "killed": 0, "inconsistent": 0, "recovered": 0}
        at_state = [0] * len(sequence)
        for n in range(options.runs):
            shutil.rmtree(trial, ignore_errors=True)
            shutil.copytree(base, trial, symlinks=True)
            moment = rng.uniform(0.0, wall * 1.05)
            out_path = os.path.join(work, "killed.err")
            with open(out_path, "w") as err:
                process = subprocess.Popen([options.nightcap] + play + ["--data-dir", trial], env=env,
                                           stdout=subprocess.DEVNULL, stderr=err)
                try:
                    process.wait(timeout=moment)
                except subprocess.TimeoutExpired:
                    process.send_signal(signal.SIGKILL)
                    process.wait()
                    counts["killed"] += 1
            counts["runs"] += 1
            with open(out_path, encoding="utf-8", errors="replace") as f:
                done = [m.group(2) for m in SAVE_DONE.finditer(f.read())]
            completed = max([position.get(d, -1) for d in done] + [0])

            problems = []
            state = read_state(trial, options.save_name)
            digest = fnv1a64(state)
            index = position.get(digest)
            if index is None:
                problems.append("the state on disk is none of the reference's saves (a mix of two saves)")
            elif index < completed:
                problems.append("the state on disk is save %d, older than save %d reported done" % (index, completed))
            elif index < len(at_state):
                at_state[index] += 1
            gold, unlocked, guide = expected_report(state)

            check = run(options.nightcap, ["--headless", "--frames", "1", "--data-dir", trial, "--report", "-"], env)
            if check.returncode != 0:
                problems.append("the start after the kill failed (%d): %s" % (check.returncode, check.stderr.strip()))
            else:
                report = json.loads(check.stdout)
                if report.get("gold") != gold:
                    problems.append("the start reports gold %s, the save holds %s" % (report.get("gold"), gold))
                for tag, count in unlocked.items():
                    if report.get("unlocked", {}).get(tag) != count:
                        problems.append("the start reports %s unlocked %s, the save holds %s"
                                        % (tag, report.get("unlocked", {}).get(tag), count))
                if guide is not None and report.get("guide") != guide:
                    problems.append("the start reports guide %s, the save holds %s" % (report.get("guide"), guide))
                if any("older than the save committed" in line or "is missing; the save committed" in line
                       for line in report.get("errorLogs", [])):
                    counts["recovered"] += 1
            if problems:
                counts["inconsistent"] += 1
                print("run %d (killed at %.3f s): %s" % (n + 1, moment, "; ".join(problems)))
            elif options.verbose:
                print("run %d (killed at %.3f s): save %s" % (n + 1, moment, index))

        print("kill trial: %d runs, %d killed, %d inconsistent; %d starts took the committed copy over an older "
              "file; saves in the reference run: %d; states found after the kills by save index: %s"
              % (counts["runs"], counts["killed"], counts["inconsistent"], counts["recovered"], len(sequence) - 1,
                 at_state))
        return 1 if counts["inconsistent"] else 0
    finally:
        if options.keep:
            print("work folder:", work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
