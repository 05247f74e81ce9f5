"""The parts of the benchmark report, one module a job: the in-process
benchmarks, portpoll-sim as a process, the VM's boots and what they count, a
Wine prefix for the Windows programs, and the table of figures."""


