#!/usr/bin/env python3
"""Takes the performance figures and prints them as one table: figure, value,
target. Timings are figures, never checks; a run that goes wrong (a failed
exchange, output that is not what the program should print) is an error.
Each kind of figure is taken by its module in measure/."""

import argparse
import os
import time

from measure import in_process, simulator, table, vm_comparison, vm_count, wine


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True, help="the benchmark build directory")
    parser.add_argument("--smoke", action="store_true", help="one brief pass of everything")
    parser.add_argument("--exe-x64", help="the x64 portpoll.exe, run under Wine in the VM")
    parser.add_argument("--exe-x86", help="the x86 portpoll.exe, run under Wine in the VM")
    parser.add_argument("--hidapi-windows",
                        help="where build-hidapi-poller put the Windows hidapi pollers")
    options = parser.parse_args()

    load = os.getloadavg()[0]
    began = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
    built_from = table.commit()
    bench = os.path.join(options.build, "bench", "portpoll_bench")
    sim = os.path.join(options.build, "src", "portpoll-sim")
    log = os.path.join(options.build, "portpoll_bench.log")
    windows = wine.windows_options(options.build, (options.exe_x64, options.exe_x86),
                                   options.hidapi_windows)
    if options.smoke:
        runs = in_process.run_benchmarks(bench, 0.01, 1, log)
        rows = (in_process.in_process_rows(runs) + simulator.whole_process_rows(sim, 500, 1) +
                vm_comparison.vm_rows(options.build, 100, 1, 50) +
                vm_count.count_rows(options.build, 1) +
                vm_comparison.usb_rows(options.build, 40, 1, windows))
    else:
        runs = in_process.run_benchmarks(bench, 0.5, 3, log)
        rows = (in_process.in_process_rows(runs) + simulator.whole_process_rows(sim, 100000, 5) +
                vm_comparison.vm_rows(options.build, 2000, 31, 2000) +
                vm_count.count_rows(options.build, 5) +
                vm_comparison.usb_rows(options.build, 500, 11, windows))
    if options.smoke:
        print("bench --smoke: one brief round, no warm-up: the timed figures below show that "
              "each benchmark ran, not how fast (they can be far off, even below zero); "
              "the allocation and system-call counts hold.")
    print("\n".join(table.table(rows)))
    if not options.smoke:
        table.write_latest(rows, load, began, built_from)
        print(f"bench: the table is in {os.path.relpath(table.LATEST)}")


if __name__ == "__main__":
    main()
