#!/usr/bin/env python3
"""The table of scripts/bench, from the raw results it leaves in one folder:

  native-*.json   Google Benchmark's output, one case per file
  curl-P-N-R.txt  GNU time's line for run R of curl's job on N messages over
                  protocol P (pop3, imap)
  floor-P-N-R.txt the same for bench/floor.py
  wine-N.txt      bench/CheckTiming.cpp's line for a first and a later check
                  of N messages (with the idle program's cost for the first N)
  wine-icons4.txt the same with 4 icons, for their idle cost

  report.py RESULTS NPROC COUNT...
"""

import glob
import json
import os
import statistics
import sys


def key_values(path):
    with open(path, encoding="utf-8") as text:
        return {key: float(value) for key, value in (pair.split("=") for pair in text.read().split())}


def native_rows(results):
    """(job, messages, wall ms, cpu ms, peak kB) of each native case."""
    jobs = {
        "Bookkeeping/first": "bookkeeping alone, first check",
        "Bookkeeping/again": "bookkeeping alone, later check",
        "Pop3Check/first": "native POP3 walk + bookkeeping, first check",
        "Pop3Check/again": "native POP3 walk + bookkeeping, later check",
        "Pop3TlsCheck/first": "native POP3 walk over TLS, first check",
        "Pop3TlsCheck/again": "native POP3 walk over TLS, later check",
        "ImapCheck/first": "native IMAP walk + bookkeeping, first check",
        "ImapCheck/again": "native IMAP walk + bookkeeping, later check",
    }
    rows = []
    for path in sorted(glob.glob(os.path.join(results, "native-*.json"))):
        with open(path, encoding="utf-8") as text:
            for case in json.load(text)["benchmarks"]:
                if case.get("error_occurred"):
                    sys.exit(f"report.py: {case['name']}: {case['error_message']}")
                assert case["time_unit"] == "ms"
                job = "/".join(case["name"].split("/")[:2])
                rows.append(
                    (jobs[job], int(case["messages"]), case["real_time"], case["cpu_time"], case["peak_rss_kb"])
                )
    return sorted(rows, key=lambda row: (list(jobs.values()).index(row[0]), row[1]))


CURL_JOBS = {
    "pop3": "curl, POP3 UIDL + TOP n 0 of each",
    "imap": "curl, IMAP FETCH of each",
}


FLOOR_JOBS = {
    "pop3": "floor, POP3 UIDL + LIST + pipelined TOP n 0",
    "imap": "floor, IMAP one UID FETCH 1:*",
}


def timed_row(results, tool, jobs, protocol, size):
    runs = [
        key_values(path) for path in sorted(glob.glob(os.path.join(results, f"{tool}-{protocol}-{size}-*.txt")))
    ]
    wall = statistics.mean(run["wall_s"] for run in runs) * 1000
    cpu = statistics.mean(run["user_s"] + run["system_s"] for run in runs) * 1000
    peak = max(run["peak_kb"] for run in runs)
    return (f"{jobs[protocol]} ({len(runs)} runs)", size, wall, cpu, peak)


def wine_rows(results, size):
    check = key_values(os.path.join(results, f"wine-{size}.txt"))
    return [
        ("Quorbinet.exe under Wine, first check", size, check["check_ms"], check["cpu_ms"], check["peak_kb"]),
        ("Quorbinet.exe under Wine, later check", size, check["again_ms"], check["again_cpu_ms"], check["peak_kb"]),
        ("Quorbinet.exe, later check asked by a 2nd start", size, check["asked_ms"], check["asked_cpu_ms"], check["peak_kb"]),
    ]


def print_idle(results, size):
    print("\nThe idle program under Wine, percent of one processor (program + shell + Wine server):")
    for icons, name in ((1, str(size)), (4, "icons4")):
        idle = key_values(os.path.join(results, f"wine-{name}.txt"))
        print(
            f"  {icons} icon(s): {idle['idle_cpu_pct']:.3f} % ({idle['idle_program_pct']:.3f}"
            f" + {idle['idle_shell_pct']:.3f} + {idle['idle_server_pct']:.3f});"
            f" before the program starts, shell {idle['before_shell_pct']:.3f} + Wine server"
            f" {idle['before_server_pct']:.3f}"
        )
    check = key_values(os.path.join(results, f"wine-{size}.txt"))
    print(f"\nThe second start that hands \"checknow\" over lives {check['handover_ms']:.0f} ms.")


def print_table(rows):
    header = ("job", "messages", "wall ms", "CPU ms", "wall us/msg", "CPU us/msg", "peak MB")
    print(f"{header[0]:46} {header[1]:>8} {header[2]:>10} {header[3]:>10} {header[4]:>11} {header[5]:>10} {header[6]:>8}")
    for job, messages, wall, cpu, peak in rows:
        print(
            f"{job:46} {messages:8d} {wall:10.1f} {cpu:10.1f} {1000 * wall / messages:11.2f}"
            f" {1000 * cpu / messages:10.2f} {peak / 1024:8.1f}"
        )


def print_comparisons(rows, sizes):
    by_job = {}
    for job, messages, wall, cpu, _ in rows:
        by_job.setdefault(job, {})[messages] = (wall, cpu)
    first, last = sizes[0], sizes[-1]
    print(f"\nCPU time per message, {last} messages against {first}:")
    for job, cases in by_job.items():
        if first in cases and last in cases:
            growth = (cases[last][1] / last) / (cases[first][1] / first)
            print(f"  {job:46} x {growth:.2f}")
    for protocol, name in (("pop3", "POP3"), ("imap", "IMAP")):
        native = by_job[f"native {name} walk + bookkeeping, first check"]
        peer = next(cases for job, cases in by_job.items() if job.startswith(CURL_JOBS[protocol]))
        print(f"\nWall time of the native {name} first check against curl's:")
        for size in sizes:
            print(f"  {size:6d} messages: x {native[size][0] / peer[size][0]:.2f}")
    first_check = by_job["Quorbinet.exe under Wine, first check"]
    later_check = by_job["Quorbinet.exe under Wine, later check"]
    floor = next(cases for job, cases in by_job.items() if job.startswith(FLOOR_JOBS["pop3"]))
    curl = next(cases for job, cases in by_job.items() if job.startswith(CURL_JOBS["pop3"]))
    print("\nWall time of the POP3 check under Wine: first against the floor and curl, later against first:")
    for size in sizes:
        print(
            f"  {size:6d} messages: x {first_check[size][0] / floor[size][0]:.2f} of the floor,"
            f" x {first_check[size][0] / curl[size][0]:.2f} of curl,"
            f" later {100 * later_check[size][0] / first_check[size][0]:.1f} % of first"
        )
    native = by_job["native POP3 walk + bookkeeping, first check"]
    tls = by_job["native POP3 walk over TLS, first check"]
    print("\nWall time of the native POP3 first check over TLS against plain text:")
    for size in sizes:
        print(f"  {size:6d} messages: x {tls[size][0] / native[size][0]:.2f}")


def main(results, nproc, sizes):
    rows = native_rows(results)
    rows += [timed_row(results, "curl", CURL_JOBS, protocol, size) for protocol in CURL_JOBS for size in sizes]
    rows += [timed_row(results, "floor", FLOOR_JOBS, protocol, size) for protocol in FLOOR_JOBS for size in sizes]
    for size in sizes:
        rows += wine_rows(results, size)
    print("CPU of the Wine rows: the program's and the Wine server's.")
    print(f"\nA check of one POP3 account and of one IMAP account, Dovecot on 127.0.0.1; this machine has {nproc} processors.\n")
    print_table(rows)
    print_comparisons(rows, sizes)
    print_idle(results, sizes[0])


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], [int(size) for size in sys.argv[3:]])
