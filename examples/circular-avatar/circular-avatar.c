/* circular-avatar INPUT OUTPUT.png
 *
 * Cuts a picture to a circular avatar with the Vellumark imaging library,
 * using only its installed header: the largest square from the picture's
 * top-left corner, filled into a transparent canvas as a disc by a texture
 * brush, saved as a PNG. Build it with pkg-config (see the Makefile). */
#include <gdiplus/gdiplus.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The image format GUID of PNG, as published. */
static const GUID kPngFormat = {
    0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

/* The library's file names are UTF-16; this example takes plain ASCII ones. */
static WCHAR* WideName(const char* name) {
    size_t length = strlen(name);
    WCHAR* wide = calloc(length + 1, sizeof(WCHAR));
    for (size_t i = 0; wide != NULL && i < length; ++i) {
        wide[i] = (unsigned char)name[i];
    }
    return wide;
}

/* The class id of the encoder that writes PNG files, from the encoder list. */
static int FindPngEncoder(CLSID* encoder) {
    UINT count = 0;
    UINT size = 0;
    int found = 0;
    if (GdipGetImageEncodersSize(&count, &size) != Ok || size == 0) {
        return 0;
    }
    ImageCodecInfo* codecs = malloc(size);
    if (codecs != NULL && GdipGetImageEncoders(count, size, codecs) == Ok) {
        for (UINT i = 0; i < count && !found; ++i) {
            if (memcmp(&codecs[i].FormatID, &kPngFormat, sizeof(GUID)) == 0) {
                *encoder = codecs[i].Clsid;
                found = 1;
            }
        }
    }
    free(codecs);
    return found;
}

static int MakeAvatar(const WCHAR* input, const WCHAR* output) {
    GpImage picture = 0;
    GpBitmap canvas = 0;
    GpGraphics graphics = 0;
    GpTexture brush = 0;
    UINT width = 0;
    UINT height = 0;
    CLSID png;
    GpStatus status = GdipLoadImageFromFile(input, &picture);
    if (status == Ok) {
        status = GdipGetImageWidth(picture, &width);
    }
    if (status == Ok) {
        status = GdipGetImageHeight(picture, &height);
    }
    const INT side = (INT)(width < height ? width : height);
    if (status == Ok) {
        status = GdipCreateBitmapFromScan0(side, side, 0, PixelFormat32bppARGB, NULL, &canvas);
    }
    if (status == Ok) {
        status = GdipGetImageGraphicsContext(canvas, &graphics);
    }
    if (status == Ok) {
        /* Clamped, the brush maps the picture pixel for pixel from the origin. */
        status = GdipCreateTexture(picture, WrapModeClamp, &brush);
    }
    if (status == Ok) {
        status = GdipFillEllipse(graphics, brush, 0.0f, 0.0f, (REAL)side, (REAL)side);
    }
    if (status == Ok && !FindPngEncoder(&png)) {
        status = UnknownImageFormat;
    }
    if (status == Ok) {
        status = GdipSaveImageToFile(canvas, output, &png, NULL);
    }
    /* Zero handles are refused harmlessly, so everything can be let go. */
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(canvas);
    GdipDisposeImage(picture);
    return status == Ok ? 0 : (int)status;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s INPUT OUTPUT.png\n", argv[0]);
        return 2;
    }
    GdiplusStartupInput startup = {1, NULL, 0, 0};
    ULONG_PTR token = 0;
    if (GdiplusStartup(&token, &startup, NULL) != Ok) {
        fputs("circular-avatar: the imaging library did not start\n", stderr);
        return 1;
    }
    WCHAR* input = WideName(argv[1]);
    WCHAR* output = WideName(argv[2]);
    const int status = input != NULL && output != NULL ? MakeAvatar(input, output) : OutOfMemory;
    free(input);
    free(output);
    GdiplusShutdown(token);
    if (status != 0) {
        fprintf(stderr, "circular-avatar: no avatar made from %s (status %d)\n", argv[1], status);
        return 1;
    }
    return 0;
}
