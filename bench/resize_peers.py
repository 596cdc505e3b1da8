#!/usr/bin/python3
"""High-quality bicubic reduction of a generated 4032 x 3024 picture to
1008 x 756: vellumark-bench's DrawImage/HighQualityBicubicReduce against
Pillow's Image.resize(..., BICUBIC) and libvips's resize with the cubic
kernel, on the same bytes (draw_image_cases.cpp makes the same picture).

    /usr/bin/python3 bench/resize_peers.py [PATH/TO/vellumark-bench] [RUNS]

The bench binary defaults to build/bench-img/bench/vellumark-bench (see
bench/CMakeLists.txt). Prints each tool's median milliseconds, our time as a
share of each, and the mean absolute difference of our result from
Pillow's, in levels a channel. Pillow, NumPy and libvips come from Debian
(python3-pil, python3-numpy, libvips-tools); missing ones are installed
with apt-get first. Debian 12 has no pyvips, so libvips is called through
ctypes.
"""

import ctypes
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

import peers

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
PACKAGES = ["python3-pil", "python3-numpy", "libvips-tools"]
WIDTH, HEIGHT = 4032, 3024
OUT_WIDTH, OUT_HEIGHT = WIDTH // 4, HEIGHT // 4
VIPS_FORMAT_UCHAR = 0
VIPS_KERNEL_CUBIC = 2


def ensure_packages():
    missing = [p for p in PACKAGES if subprocess.run(
        ["dpkg-query", "-W", "-f=${Status}", p], capture_output=True, text=True
    ).stdout.find("install ok installed") < 0]
    if not missing:
        return
    print("resize_peers.py needs " + ", ".join(missing) + " from Debian; installing them "
          "with apt-get (run as root, or with sudo available)", file=sys.stderr)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing,
                   check=True, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"),
                   stdout=subprocess.DEVNULL)


def generated_rgb():
    """The picture of draw_image_cases.cpp, R, G, B bytes row after row."""
    import numpy as np

    y, x = np.mgrid[0:HEIGHT, 0:WIDTH].astype(np.int64)
    r = (x * 200 // WIDTH + ((x ^ y) & 15)) & 255
    g = (y * 200 // HEIGHT + ((x * 3 + y * 5) & 31)) & 255
    b = ((x + y) * 128 // (WIDTH + HEIGHT) + (((x >> 3) ^ (y >> 3)) & 63)) & 255
    return np.dstack([r, g, b]).astype(np.uint8)


def median_ms(run, runs):
    samples = []
    result = None
    for _ in range(runs):
        start = time.perf_counter()
        result = run()
        samples.append((time.perf_counter() - start) * 1000)
    return statistics.median(samples), result


class VipsResize(peers.Vips):
    """peers.py's libvips binding, with the calls a resize of raw bytes needs."""

    def __init__(self):
        super().__init__()
        self.lib.vips_image_new_from_memory.restype = ctypes.c_void_p
        self.lib.vips_image_new_from_memory.argtypes = [
            ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int, ctypes.c_int,
            ctypes.c_int]
        self.lib.vips_image_write_to_memory.restype = ctypes.c_void_p
        self.lib.vips_image_write_to_memory.argtypes = [ctypes.c_void_p,
                                                        ctypes.POINTER(ctypes.c_size_t)]

    def resize(self, data):
        lib = self.lib
        image = lib.vips_image_new_from_memory(data, len(data), WIDTH, HEIGHT, 3,
                                               VIPS_FORMAT_UCHAR)
        if not image:
            raise RuntimeError(lib.vips_error_buffer().decode())
        out = ctypes.c_void_p()
        try:
            if lib.vips_resize(ctypes.c_void_p(image), ctypes.byref(out), ctypes.c_double(0.25),
                               b"kernel", ctypes.c_int(VIPS_KERNEL_CUBIC), None) != 0:
                raise RuntimeError(lib.vips_error_buffer().decode())
            size = ctypes.c_size_t()
            pixels = lib.vips_image_write_to_memory(out, ctypes.byref(size))
            try:
                return ctypes.string_at(pixels, size.value)
            finally:
                self.glib.g_free(pixels)
        finally:
            if out.value:
                self.gobject.g_object_unref(out)
            self.gobject.g_object_unref(image)


def bench_median_ms(bench, pattern, runs, env=None):
    """The median real time of the vellumark-bench cases matching `pattern`."""
    result = subprocess.run(
        [str(bench), f"--benchmark_filter={pattern}", f"--benchmark_repetitions={runs}",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
        capture_output=True, text=True, check=True,
        env=dict(os.environ, QT_QPA_PLATFORM="offscreen", **(env or {})))
    report = json.loads(result.stdout)
    for entry in report["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            return entry["real_time"]
    return report["benchmarks"][0]["real_time"]


def ours(bench, runs, out_path):
    return bench_median_ms(bench, "^DrawImage/HighQualityBicubicReduce/", runs,
                           {"VELLUMARK_RESIZE_OUT": out_path})


def main(argv):
    bench = pathlib.Path(argv[1]) if len(argv) > 1 else (
        ROOT / "build/bench-img/bench/vellumark-bench")
    runs = int(argv[2]) if len(argv) > 2 else 7
    if not bench.exists():
        print(f"no {bench}: build it first (see bench/CMakeLists.txt)", file=sys.stderr)
        return 2
    ensure_packages()
    import numpy as np
    from PIL import Image

    rgb = generated_rgb()
    data = rgb.tobytes()
    picture = Image.frombytes("RGB", (WIDTH, HEIGHT), data)
    pillow_ms, pillow_out = median_ms(
        lambda: picture.resize((OUT_WIDTH, OUT_HEIGHT), Image.BICUBIC), runs)
    vips = VipsResize()
    vips_ms, _ = median_ms(lambda: vips.resize(data), runs)

    with tempfile.TemporaryDirectory() as scratch:
        out_path = os.path.join(scratch, "ours.rgb")
        ours_ms = ours(bench, runs, out_path)
        with open(out_path, "rb") as f:
            ours_out = np.frombuffer(f.read(), dtype=np.uint8)
    pillow_pixels = np.asarray(pillow_out, dtype=np.int16).reshape(-1)
    difference = np.abs(ours_out.astype(np.int16) - pillow_pixels).mean()

    print(f"{'tool':<34}{'median ms':>10}")
    print(f"{'vellumark DrawImageRectRectI':<34}{ours_ms:>10.1f}")
    print(f"{'Pillow resize BICUBIC':<34}{pillow_ms:>10.1f}")
    print(f"{'libvips resize kernel=cubic':<34}{vips_ms:>10.1f}")
    print(f"ours / Pillow: {ours_ms / pillow_ms:.2f} (target at most 0.50)")
    print(f"ours / libvips: {ours_ms / vips_ms:.2f} (target at most 1.00)")
    print(f"mean absolute difference from Pillow: {difference:.2f} levels a channel "
          "(target at most 2)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
