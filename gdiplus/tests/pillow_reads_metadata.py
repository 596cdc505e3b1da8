#!/usr/bin/python3
"""Reads the metadata of pictures the library saved with Pillow, an
independent reader, and checks it against what the test put in.

Usage: pillow_reads_metadata.py FILE...   (exit status 0 when all agree)
"""
import sys
from fractions import Fraction

from PIL import Image

EXIF_IFD = 0x8769
GPS_IFD = 0x8825

EXPECTED_PRIMARY = {
    0x010F: "Vellumark",          # Make, from the camera's file
    0x0112: 3,                    # Orientation, as set
    0x013B: "Ada Lovelace",       # Artist
    0x0132: "2026:12:14 00:10:00",  # DateTime
}
EXPECTED_EXIF = {
    0x829A: Fraction(1, 125),     # ExposureTime, from the camera's file
    0x9003: "2026:12:13 23:52:04",  # DateTimeOriginal
    0x9209: 0x10,                 # Flash
    0xA002: 16,                   # PixelXDimension: the saved picture's
    0xA003: 8,                    # PixelYDimension
}
EXPECTED_GPS = {
    0x0000: b"\x02\x03\x00\x00",  # GPSVersionID
    0x0001: "N",
    0x0002: (Fraction(52), Fraction(31), Fraction(1234, 100)),
    0x0003: "E",
    0x0004: (Fraction(13), Fraction(24), Fraction(5678, 100)),
}


def normalised(value):
    if isinstance(value, tuple):
        return tuple(normalised(v) for v in value)
    if hasattr(value, "numerator") and hasattr(value, "denominator"):
        return Fraction(value.numerator, value.denominator)
    if isinstance(value, bytes) and len(value) == 4 and value[:1] == b"\x02":
        return value
    return value


def check(path):
    problems = []
    with Image.open(path) as picture:
        if picture.size != (16, 8):
            problems.append(f"size {picture.size}")
        exif = picture.getexif()
        ifds = [(exif, EXPECTED_PRIMARY), (exif.get_ifd(EXIF_IFD), EXPECTED_EXIF),
                (exif.get_ifd(GPS_IFD), EXPECTED_GPS)]
        for ifd, expected in ifds:
            for tag, want in expected.items():
                got = normalised(ifd.get(tag))
                if isinstance(want, bytes) and isinstance(got, tuple):
                    got = bytes(got)
                if got != want:
                    problems.append(f"tag 0x{tag:04X}: {got!r}, expected {want!r}")
    for problem in problems:
        print(f"{path}: {problem}")
    return not problems


if __name__ == "__main__":
    results = [check(path) for path in sys.argv[1:]]
    sys.exit(0 if results and all(results) else 1)
