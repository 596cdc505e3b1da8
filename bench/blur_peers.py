#!/usr/bin/python3
"""Gaussian blur of a generated 4032 x 3024 picture: vellumark-bench's
Effect/BlurRadius10 (blur radius 10, which this library takes as a Gaussian
of standard deviation 10 / 3, its kernel reaching three deviations) against
Pillow's ImageFilter.GaussianBlur and libvips's gaussblur of the same
deviation, on the same opaque RGBA bytes (pixel_access_cases.cpp makes the
same picture, which is resize_peers.py's with an opaque alpha).

    /usr/bin/python3 bench/blur_peers.py [PATH/TO/vellumark-bench] [RUNS]

The bench binary defaults to build/b14/bench/vellumark-bench. libvips is
asked for a mask reaching three deviations too (min_ampl e^-4.5), as its
default cuts the mask shorter; Pillow approximates the Gaussian by three box
blurs whatever the deviation. Prints the medians in milliseconds and our
time as a share of each.
"""

import ctypes
import math
import pathlib
import sys

import resize_peers

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
RADIUS = 10.0
DEVIATION = RADIUS / 3.0
WIDTH, HEIGHT = resize_peers.WIDTH, resize_peers.HEIGHT


class VipsBlur(resize_peers.VipsResize):
    """The resize binding's calls, plus gaussblur on four bands."""

    def blur(self, data):
        lib = self.lib
        image = lib.vips_image_new_from_memory(data, len(data), WIDTH, HEIGHT, 4,
                                               resize_peers.VIPS_FORMAT_UCHAR)
        if not image:
            raise RuntimeError(lib.vips_error_buffer().decode())
        out = ctypes.c_void_p()
        try:
            if lib.vips_gaussblur(ctypes.c_void_p(image), ctypes.byref(out),
                                  ctypes.c_double(DEVIATION), b"min_ampl",
                                  ctypes.c_double(math.exp(-4.5)), None) != 0:
                raise RuntimeError(lib.vips_error_buffer().decode())
            size = ctypes.c_size_t()
            pixels = lib.vips_image_write_to_memory(out, ctypes.byref(size))
            self.glib.g_free(pixels)
            return size.value
        finally:
            if out.value:
                self.gobject.g_object_unref(out)
            self.gobject.g_object_unref(image)


def main(argv):
    bench = pathlib.Path(argv[1]) if len(argv) > 1 else ROOT / "build/b14/bench/vellumark-bench"
    runs = int(argv[2]) if len(argv) > 2 else 7
    if not bench.exists():
        print(f"no {bench}: build it first (see bench/CMakeLists.txt)", file=sys.stderr)
        return 2
    resize_peers.ensure_packages()
    import numpy as np
    from PIL import Image, ImageFilter

    rgb = resize_peers.generated_rgb()
    rgba = np.dstack([rgb, np.full(rgb.shape[:2], 255, np.uint8)])
    data = rgba.tobytes()
    picture = Image.frombytes("RGBA", (WIDTH, HEIGHT), data)
    pillow_ms, _ = resize_peers.median_ms(
        lambda: picture.filter(ImageFilter.GaussianBlur(DEVIATION)), runs)
    vips = VipsBlur()
    vips_ms, _ = resize_peers.median_ms(lambda: vips.blur(data), runs)
    ours_ms = resize_peers.bench_median_ms(bench, "^Effect/BlurRadius10", runs)

    print(f"blur radius {RADIUS:g}, standard deviation {DEVIATION:.3f}, {WIDTH} x {HEIGHT} RGBA")
    print(f"{'tool':<34}{'median ms':>10}")
    print(f"{'vellumark GdipBitmapApplyEffect':<34}{ours_ms:>10.1f}")
    print(f"{'Pillow GaussianBlur':<34}{pillow_ms:>10.1f}")
    print(f"{'libvips gaussblur':<34}{vips_ms:>10.1f}")
    print(f"ours / Pillow: {ours_ms / pillow_ms:.2f} (target at most 0.50)")
    print(f"ours / libvips: {ours_ms / vips_ms:.2f} (target at most 1.20)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
