#!/usr/bin/env python3
"""The benchmark table of `make bench`, made from fixed reports: each figure's
ratio to its baseline of the same run, units told apart, counters compared
where the pairing names them, and a failed benchmark failing the run."""

import json
import os
import subprocess
import sys
import tempfile

script = sys.argv[1]
failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


def table(reports):
    with tempfile.TemporaryDirectory() as folder:
        for program, runs in reports.items():
            with open(os.path.join(folder, program + ".json"), "w", encoding="utf-8") as f:
                json.dump({"context": {}, "benchmarks": runs}, f)
        done = subprocess.run([sys.executable, script, "--from", folder], capture_output=True, text=True)
    rows = {}
    for line in done.stdout.splitlines()[2:]:
        cells = line.split()
        rows[cells[1]] = cells
    return done.returncode, rows, done.stdout


def run(name, time, unit="us", **counters):
    entry = {"name": name, "run_type": "iteration", "real_time": time, "cpu_time": time, "time_unit": unit}
    entry.update(counters)
    return entry


code, rows, out = table({
    "bench_protocol": [
        run("BM_Reassembly/16", 0.5, "ms"),
        run("BM_Memcpy", 100.0),
        run("BM_DecompressString", 3000.0, "ns"),
        run("BM_PlainInflate", 1.5),
        run("BM_Unlisted", 7.0),
        {"name": "BM_PlainInflate_mean", "run_type": "aggregate", "real_time": 1.0, "time_unit": "us"},
    ],
    "bench_players": [
        run("BM_FrameWithPlayers/50/min_time:2.000", 310.0, frame_us=300.0, empty_world_us=100.0),
        run("BM_SpawnFullCostume", 2.0, "ms", costume_loads_alone_us=500.0),
    ],
    "bench_server_relay": [
        run("BM_UdpEchoBaseline/iterations:1", 40.0, "ms", p50_ms=0.5),
        run("BM_RelayLoad/bots:20/hz:60/relay_threads:4/iterations:1/real_time", 9000.0, "ms", relay_p50_ms=2.0),
    ],
})
expect(code == 0, f"a run without errors succeeds: {code}\n{out}")
expect(rows.get("BM_Reassembly/16", [])[-1:] == ["5.00"], "0.5 ms against 100 us is 5.00")
expect(rows.get("BM_Memcpy", [])[-1:] == ["1.00"], "a baseline compares as 1.00")
expect(rows.get("BM_DecompressString", [])[-1:] == ["2.00"], "3000 ns against 1.5 us is 2.00")
expect(rows.get("BM_Unlisted", [])[-1:] == ["-"], "a benchmark without a pairing shows no ratio")
expect("BM_PlainInflate_mean" not in rows, "aggregates are left out")
expect(rows.get("BM_FrameWithPlayers/50/min_time:2.000", [])[-1:] == ["3.00"], "frame_us against empty_world_us")
expect(rows.get("BM_SpawnFullCostume", [])[-1:] == ["4.00"], "2 ms against a 500 us counter is 4.00")
expect(rows.get("BM_RelayLoad/bots:20/hz:60/relay_threads:4/iterations:1/real_time", [])[-1:] == ["4.00"],
       "relay_p50_ms against the echo's p50_ms")

code, rows, out = table({
    "bench_protocol": [
        run("BM_Reassembly/16", 0.5, "ms"),
        {"name": "BM_Memcpy", "run_type": "iteration", "error_occurred": True, "error_message": "no memory"},
    ],
})
expect(code == 1, f"an errored benchmark fails the run: {code}")
expect(rows.get("BM_Reassembly/16", [])[-1:] == ["-"], "a ratio needs its baseline in the same run")
expect("error:" in " ".join(rows.get("BM_Memcpy", [])), "the error is shown in the table")

for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
