/* SPDX-License-Identifier: MIT */
/* Vellumark GDI+: the few GDI calls that callers of the flat API need, since
 * Linux has no GDI.
 *
 * GDI objects (HBITMAP, HICON, HRGN, HDC) live in the library's own small table.
 * Like GDI objects on Windows they belong to the process, not to a start of
 * the library, so these functions work before GdiplusStartup and after
 * GdiplusShutdown. Bitmaps and icons hold 32-bit ARGB pixels.
 *
 * Windows come from a host: the program's window-and-control runtime
 * registers each of its windows and controls with GdiplusGdiRegisterWindow
 * and gets a 32-bit window handle for it. A window's device context holds a
 * copy of what the window showed when the device context was taken; drawing
 * goes into that copy, and giving the device context back (or flushing or
 * deleting a surface opened on the window) hands the pixels to the host,
 * which shows them until the window repaints its own content.
 *
 * Window 0 and GDIPLUSGDI_DESKTOP_WINDOW name the screen. This port has no
 * screen of the desktop: the screen is one surface of the library's own,
 * GDIPLUSGDI_SCREEN_WIDTH x GDIPLUSGDI_SCREEN_HEIGHT pixels, made at its
 * first use and kept for the life of the process. What is drawn on it stays
 * there and is shown nowhere.
 *
 * The table holds at most 10000 objects; creating more fails.
 */
#ifndef VELLUMARK_GDIPLUS_GDI_H
#define VELLUMARK_GDIPLUS_GDI_H

#include "gdiplus/gdiplus.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Any GDI object: a bitmap, an icon, a region or a device context. */
typedef uint32_t HGDIOBJ;

/* The handle Windows gives the desktop window; never a host's window. */
#define GDIPLUSGDI_DESKTOP_WINDOW 0x10014u
#define GDIPLUSGDI_SCREEN_WIDTH 1920
#define GDIPLUSGDI_SCREEN_HEIGHT 1080

/* ---- Metafiles ------------------------------------------------------------------
 * GDI metafile handles hold a copy of the bytes of an EMF (HENHMETAFILE) or
 * a WMF without its placeable header (HMETAFILE), checked when the handle is
 * made. Get...Bits with a null buffer answer the size; with a buffer too
 * small, 0. */
GDIPAPI HENHMETAFILE GdiplusGdiSetEnhMetaFileBits(UINT size, const BYTE* data);
GDIPAPI UINT GdiplusGdiGetEnhMetaFileBits(HENHMETAFILE hemf, UINT size, BYTE* data);
GDIPAPI BOOL GdiplusGdiDeleteEnhMetaFile(HENHMETAFILE hemf);
GDIPAPI HMETAFILE GdiplusGdiSetMetaFileBitsEx(UINT size, const BYTE* data);
GDIPAPI UINT GdiplusGdiGetMetaFileBitsEx(HMETAFILE hmf, UINT size, BYTE* data);
GDIPAPI BOOL GdiplusGdiDeleteMetaFile(HMETAFILE hmf);

/* ---- Device contexts -------------------------------------------------------- */

/* A memory device context with the stock 1 x 1 bitmap selected. hdc is
 * ignored (every memory device context here is 32-bit ARGB). The caller
 * deletes it with GdiplusGdiDeleteDC. */
GDIPAPI HDC GdiplusGdiCreateCompatibleDC(HDC hdc);
/* Selects a bitmap into a memory device context and returns the bitmap
 * selected before (the stock bitmap at first), so the caller can put it back
 * before deleting either. 0 when hdc is not a memory device context, when
 * object is not a bitmap or when the bitmap is selected into another device
 * context. */
GDIPAPI HGDIOBJ GdiplusGdiSelectObject(HDC hdc, HGDIOBJ object);
/* Deletes a memory device context; its selected bitmap stays alive. FALSE for
 * anything else: window device contexts go back with GdiplusGdiReleaseDC,
 * surface device contexts with GdipReleaseDC. */
GDIPAPI BOOL GdiplusGdiDeleteDC(HDC hdc);
/* Deletes a bitmap (HBITMAP) or a region (HRGN). FALSE for an unknown
 * handle, for an object of another kind and for a bitmap still selected into
 * a device context. The stock bitmap is never deleted, and deleting it
 * answers TRUE. */
GDIPAPI BOOL GdiplusGdiDeleteObject(HGDIOBJ object);
/* Destroys an icon made by GdipCreateHICONFromBitmap; FALSE otherwise. */
GDIPAPI BOOL GdiplusGdiDestroyIcon(HICON icon);

/* ---- Regions -------------------------------------------------------------------
 * A GDI region is a set of whole-pixel rectangles. Like GDI's, the calls that
 * make or change one answer the region's kind: GDIPLUSGDI_NULLREGION (empty),
 * GDIPLUSGDI_SIMPLEREGION (one rectangle), GDIPLUSGDI_COMPLEXREGION, or
 * GDIPLUSGDI_ERROR for a handle that is not a region. Delete regions with
 * GdiplusGdiDeleteObject. */

#define GDIPLUSGDI_ERROR 0
#define GDIPLUSGDI_NULLREGION 1
#define GDIPLUSGDI_SIMPLEREGION 2
#define GDIPLUSGDI_COMPLEXREGION 3

/* The combine modes of GdiplusGdiCombineRgn, with GDI's values. */
#define GDIPLUSGDI_RGN_AND 1
#define GDIPLUSGDI_RGN_OR 2
#define GDIPLUSGDI_RGN_XOR 3
#define GDIPLUSGDI_RGN_DIFF 4
#define GDIPLUSGDI_RGN_COPY 5

/* RECT comes from gdiplus.h, whose effect functions take it too. */

/* GDI's region data: a 32-byte header, then nCount RECTs. */
typedef struct RGNDATAHEADER {
    UINT dwSize;   /* 32 */
    UINT iType;    /* 1, RDH_RECTANGLES */
    UINT nCount;   /* the number of rectangles */
    UINT nRgnSize; /* the bytes of the rectangles */
    RECT rcBound;
} RGNDATAHEADER;

/* A rectangular region; the corners may come in either order. Region
 * coordinates are GDI's 27-bit numbers: corners beyond +-(2^27 - 1) are
 * pulled in to that edge. 0 when the table is full. */
GDIPAPI HRGN GdiplusGdiCreateRectRgn(INT left, INT top, INT right, INT bottom);
/* dest becomes src1 combined with src2 (src2 is ignored for RGN_COPY); dest
 * may be one of the sources. GDIPLUSGDI_ERROR, with dest unchanged, for a
 * mode outside RGN_AND to RGN_COPY. */
GDIPAPI INT GdiplusGdiCombineRgn(HRGN dest, HRGN src1, HRGN src2, INT mode);
/* GDIPLUSGDI_ERROR, with the region unchanged, when the move would take it
 * past the 27-bit coordinate range. */
GDIPAPI INT GdiplusGdiOffsetRgn(HRGN region, INT x, INT y);
/* The bounding rectangle (all zero when the region is empty);
 * GDIPLUSGDI_ERROR for a null box. */
GDIPAPI INT GdiplusGdiGetRgnBox(HRGN region, RECT* box);
GDIPAPI BOOL GdiplusGdiPtInRegion(HRGN region, INT x, INT y);
GDIPAPI BOOL GdiplusGdiEqualRgn(HRGN region1, HRGN region2);
/* Without data (or with too little room) returns the bytes needed; with room
 * writes the header and the rectangles, top to bottom and left to right, and
 * returns the bytes written; 0 for a handle that is not a region. */
GDIPAPI UINT GdiplusGdiGetRegionData(HRGN region, UINT size, RGNDATAHEADER* data);

/* ---- Windows ------------------------------------------------------------------ */

/* The device context of a window: for a host's window a copy of what it shows
 * now (32-bit ARGB, the window's client size), for window 0 or the desktop
 * window the screen surface. 0 for an unknown window or one whose host
 * reports no size. Give it back with GdiplusGdiReleaseDC. */
GDIPAPI HDC GdiplusGdiGetDC(HWND window);
/* Gives back a device context GdiplusGdiGetDC handed out for this window; a
 * host's window is then shown what was drawn. 1 when given back, 0 when hdc
 * is not that window's device context. */
GDIPAPI INT GdiplusGdiReleaseDC(HWND window, HDC hdc);

/* What a host supplies for one of its windows. The library calls these with
 * its lock held, on the thread that made the flat call; they must not call
 * the library. Pixels are PixelFormat32bppARGB rows `stride` bytes apart. */
typedef struct GdiplusGdiWindowHost {
    void* context; /* passed back to every callback */
    /* The window's client size in pixels; FALSE while it has none. */
    BOOL (*getSize)(void* context, INT* width, INT* height);
    /* Writes what the window shows now into width x height pixels. */
    void (*capture)(void* context, INT width, INT height, INT stride, BYTE* pixels);
    /* Takes what was drawn on the window: the window shows these pixels until
     * its content next changes. The pixels are valid during the call only. */
    void (*present)(void* context, INT width, INT height, INT stride, const BYTE* pixels);
} GdiplusGdiWindowHost;

/* Makes a host's window known and writes its new window handle (never 0 nor
 * the desktop window). The library keeps a copy of *host. InvalidParameter
 * for a null pointer or callback, OutOfMemory when the table is full. */
GDIPAPI GpStatus GdiplusGdiRegisterWindow(const GdiplusGdiWindowHost* host, HWND* window);
/* Forgets a window: its callbacks are never called again, device contexts
 * still out keep their pixels and give them to nobody. InvalidParameter for
 * a handle that is not a registered window. */
GDIPAPI GpStatus GdiplusGdiUnregisterWindow(HWND window);

#ifdef __cplusplus
}
#endif

#endif /* VELLUMARK_GDIPLUS_GDI_H */
