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
    # The smoke's one brief pass of everything, or the full run's.
    if options.smoke:
        timed, whole, vm, repetitions, usb = (0.01, 1), (500, 1), (100, 1, 50), 1, (40, 1)
    else:
        timed, whole, vm, repetitions, usb = (0.5, 3), (100000, 5), (2000, 31, 2000), 5, (500, 11)
    runs = in_process.run_benchmarks(bench, *timed, log)
    rows = (in_process.in_process_rows(runs) + simulator.whole_process_rows(sim, *whole) +
            vm_comparison.vm_rows(options.build, *vm))
    counted = vm_count.run_vm_count(options.build, repetitions)
    rows += vm_count.count_rows(counted, repetitions)
    rows += vm_comparison.usb_rows(options.build, *usb, windows)
    if options.smoke:
        print("bench --smoke: one brief round, no warm-up: the timed figures below show that "
              "each benchmark ran, not how fast (they can be far off, even below zero); "
              "the allocation and system-call counts hold.")
    print("\n".join(table.table(rows)))
    counts = vm_count.side_by_side(counted)
    print("\n".join(counts))
    if not options.smoke:
        table.write_latest(rows, counts, load, began, built_from)
        print(f"bench: the table is in {os.path.relpath(table.LATEST)}")


if __name__ == "__main__":
    main()
