"""The Windows programs under Wine in the VM: the guest's options for them,
on a prefix made here."""

import os
import subprocess

from .values import fail
from .vm import NAMES


def windows_options(build, exes, hidapi_folder):
    """The guest's options for the Windows programs under Wine, on a prefix
    that is being made here (prefix_made waits for it); for each program not
    there, why; and the making of the prefix, or None."""
    options, not_there = [], []
    for arch, exe in zip(("x64", "x86"), exes):
        loader = "/usr/lib/wine/wine64" if arch == "x64" else "/usr/lib/wine/wine"
        portpoll, hidapi = NAMES[f"portpoll.exe-{arch}"], NAMES[f"hidapi.exe-{arch}"]
        poller = os.path.join(hidapi_folder, f"hidapi-poller-{arch}.exe") if hidapi_folder else ""
        why_not = os.path.join(hidapi_folder or "", f"not-built-{arch}")
        if not exe or not os.path.isfile(exe):
            not_there += [(portpoll, f"no {arch} build of portpoll.exe"),
                          (hidapi, f"no {arch} build of portpoll.exe beside it")]
        elif not os.access(loader, os.X_OK):
            not_there += [(w, f"no Wine loader {loader}") for w in (portpoll, hidapi)]
        else:
            options += [f"--exe-{arch}", os.path.abspath(exe), f"--wine-{arch}", loader]
            if poller and os.path.isfile(poller):
                options += [f"--hidapi-{arch}", os.path.abspath(poller)]
            elif hidapi_folder and os.path.isfile(why_not):
                not_there.append((hidapi, open(why_not).read().strip()))
            else:
                not_there.append((hidapi, "the poller was not built (no --hidapi-windows)"))
    making = None
    if options:
        prefix = os.path.abspath(os.path.join(build, "wine-prefix"))
        # Mostly Wine's waits: made while the rows before the USB ones run.
        making = subprocess.Popen([os.path.join("rig", "wine", "make-wine-prefix"), prefix])
        options += ["--prefix", prefix]
    return options, not_there, making


def prefix_made(making):
    """Waits for the prefix that windows_options is making."""
    if making is not None and making.wait() != 0:
        fail("make-wine-prefix failed")
