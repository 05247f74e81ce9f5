"""Makes a package's bytes follow from its contents and the commit's time.

A zip is written again with its entries in name order, each dated EPOCH
in UTC, with mode 644 or 755 and no owner. A .deb keeps cpack's members,
owners and times; only the members' modes, which follow the umask, are set
to 644.

usage: same_package.py PACKAGE EPOCH
"""
import os
import sys
import time
import zipfile

AR_MAGIC = b"!<arch>\n"
AR_HEADER = 60
AR_MODE = slice(40, 48)
AR_SIZE = slice(48, 58)


def rewrite_zip(path, epoch):
    stamp = time.gmtime(epoch)[:6]
    with zipfile.ZipFile(path) as packed:
        entries = [(info, packed.read(info)) for info in packed.infolist()]
    entries.sort(key=lambda entry: entry[0].filename.encode())
    rewritten = path + ".new"
    with zipfile.ZipFile(rewritten, "w") as out:
        for info, data in entries:
            executable = (info.external_attr >> 16) & 0o100
            entry = zipfile.ZipInfo(info.filename, date_time=stamp)
            entry.create_system = 3  # Unix, so that unzip reads the modes
            entry.external_attr = (0o100755 if executable else 0o100644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            out.writestr(entry, data, compresslevel=9)
    os.replace(rewritten, path)


def fix_deb_modes(path):
    with open(path, "r+b") as deb:
        data = bytearray(deb.read())
        if not data.startswith(AR_MAGIC):
            sys.exit(f"{path} is not an ar archive")
        at = len(AR_MAGIC)
        while at < len(data):
            header = memoryview(data)[at:at + AR_HEADER]
            header[AR_MODE] = b"100644  "
            size = int(bytes(header[AR_SIZE]))
            header.release()
            at += AR_HEADER + size + size % 2
        deb.seek(0)
        deb.write(data)


def main(path, epoch):
    if path.endswith(".zip"):
        rewrite_zip(path, int(epoch))
    elif path.endswith(".deb"):
        fix_deb_modes(path)
    else:
        sys.exit(f"no rule for {path}")


if __name__ == "__main__":
    main(*sys.argv[1:])
