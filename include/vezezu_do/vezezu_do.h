/* The Vezezu DO driver's plug-in interface: the shared bitmap form and the
 * signatures of the 32 functions a host resolves by name with dlsym().
 *
 * Strings marked "short string" are a length byte followed by up to 255
 * single-byte characters; the plug-in copies them on entry. Boolean results
 * are C bools. A host frees what it creates with the functions below. */
#ifndef VEZEZU_DO_H
#define VEZEZU_DO_H

#include <stdbool.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VZ_DRIVER_STATE_SIZE = 2240,       /* the settings block */
    VZ_JOB_STATUS_SIZE = 944,          /* the job status record */
    VZ_PRINTER_DESCRIPTION_SIZE = 580, /* what Query_Printer fills */
    VZ_SHORT_STRING_SIZE = 256
};

/* Where a host finds the fields of the settings block and of the job status
 * record it may read or change (little-endian int32 unless noted). */
enum {
    VZ_DS_PROFILE_NAME = 27,    /* short string, 256 bytes */
    VZ_DS_SCREEN_MODE = 1880,
    VZ_DS_NOISE_LEVEL = 1884,
    VZ_DS_RESOLUTION_X = 1952,
    VZ_DS_RESOLUTION_Y = 1956,
    VZ_DS_INK_SET = 1960,
    VZ_DS_DOT_STYLE = 1964,
    VZ_DS_PASSES = 1968,
    VZ_DS_PRINTER_INDEX = 1972,
    VZ_DS_OUTPUT_FILE = 1976,   /* short string, 256 bytes */
    VZ_JS_STATE = 0,
    VZ_JS_BYTES_SENT = 268,
    VZ_JS_CURRENT_ROW = 272,
    VZ_JS_STATUS_TEXT = 276,    /* short string, 256 bytes */
    VZ_JS_PRINT_WIDTH = 556,
    VZ_JS_PRINT_HEIGHT = 560,
    VZ_JS_LUT_PLANES = 576,
    VZ_JS_BITS_PER_PIXEL = 592
};

/* Data-type codes of Set_Plugin_Datatype and Get_Plugin_Datatype. */
enum {
    VZ_DT_PROFILE = 10,
    VZ_DT_OUTPUT_FILE = 14,
    VZ_DT_PRINTER_INDEX = 15,
    VZ_DT_RESOLUTION_X = 17,
    VZ_DT_RESOLUTION_Y = 18,
    VZ_DT_MEDIA_WIDTH = 19,
    VZ_DT_MEDIA_LENGTH = 20,
    VZ_DT_INTENT = 21,          /* set: the rendering intent of the job's mapping */
    VZ_DT_OWNER_WINDOW = 23,
    /* This driver's addition for hosts without windows. Get: empty when the
     * settings suit the chosen profile, else what contradicts it. */
    VZ_DT_PROFILE_CHECK = 26,
    /* This driver's addition: the ink mixture. Set: "ix iy iz [im] gamma" (an ink
     * picture's pixel and the profile's gamma); get: the eight ink amounts it
     * separates into, as the "Calc Ink Mixture" text. */
    VZ_DT_INK_MIXTURE = 40
};

/* Rendering intents for VZ_DT_INTENT: the profile's gamut-mapping record for
 * that intent is chosen (its default record when it has none). */
enum {
    VZ_INTENT_PERCEPTUAL = 0,  /* the profile's default: the picture's white onto the paper,
                                  its black onto the printer's, colours compressed into reach */
    VZ_INTENT_RELATIVE = 1,    /* relative colorimetric: the paper is the white, colours out
                                  of reach print as the nearest printable colour */
    VZ_INTENT_SATURATION = 2,  /* perceptual with the most chroma */
    VZ_INTENT_ABSOLUTE = 6     /* absolute colorimetric, for proofing: no white mapping */
};

/* Codes of Choose_Plugin_Data. */
enum {
    VZ_CHOOSE_SETTINGS = 1,
    VZ_CHOOSE_GMA_TOOLS = 11,
    VZ_CHOOSE_BLACK_GENERATION = 12,
    VZ_CHOOSE_SETTINGS_SIZE_PAGE = 22,
    VZ_CHOOSE_PROFILE_MANAGER = 24,
    VZ_CHOOSE_DEFAULT_GMA = 25,          /* the profile's default mapping into the settings */
    /* This driver's additions for hosts without windows: */
    VZ_CHOOSE_APPLY_PROFILE = 26,        /* the profile of VZ_DT_PROFILE applied whole (ink set,
                                            resolution, ink limit, black generation, default
                                            mapping); false when it cannot be read */
    VZ_CHOOSE_APPLY_CLOSEST_PROFILE = 27, /* the closest profile for the settings, applied whole;
                                            false when none fits */
    VZ_CHOOSE_PATHS = 28,                /* the paths dialog; true when closed with OK */
    /* This driver's additions: the test pages and profile sheets printed at once
       (the host has asked its person), through the settings' output. False when
       nothing was printed; VzLastError says why. */
    VZ_CHOOSE_SHEET_PROFILE = 40,        /* the built-in swatches with the settings' profile */
    VZ_CHOOSE_SHEET_RAMPS = 41,          /* custom profile part 1: a ramp per plane and its data
                                            file in the cache folder */
    VZ_CHOOSE_SHEET_PATCHES_125 = 42,    /* 5 x 5 x 5 colour patches of cyan, magenta, yellow */
    VZ_CHOOSE_SHEET_PATCHES_216 = 43,    /* 6 x 6 x 6 */
    VZ_CHOOSE_SHEET_PATCHES_128 = 44,    /* 4 x 4 x 4 levels from none and from 75 % */
    VZ_CHOOSE_SHEET_COMBINATIONS = 45,   /* every mix of up to three of the ink set's inks, full */
    VZ_CHOOSE_SHEET_TEST_PAGE = 46       /* the test page: four small ramps */
};

/* Events of Plugin_CustomEvent (first argument; the second is unused). */
enum {
    VZ_EVENT_ABORT = 1  /* this driver's addition: stop the job at the next row, also during the
                           lookup-table build (Prepare_PrintJob then fails); Plugin_Status then
                           returns 1. Only stores a flag, so a signal handler may call it. */
};

/* Input modes of Prepare_PrintJob and Plugin_Rip_BMP. */
enum {
    VZ_INPUT_RGB = 1,          /* channels 1, 2, 3: blue, green, red */
    VZ_INPUT_LAB = 2,          /* channels 1, 2, 3: L* x 2.55, a* + 128, b* + 128 */
    VZ_INPUT_CMYK = 5,         /* three ink amounts and a control byte in channel 4 */
    VZ_INPUT_DIRECT_INKS = 6   /* this driver's addition: exact ink amounts, channel 1 holds
                                  (K, C, M) and channel 2 (Y, ink 5, ink 6) byte triples */
};

/* A bitmap as host and plug-in exchange it. Rows run from the top; each row
 * holds `width` pixels of bitsPerPixel / 8 bytes in blue, green, red (and
 * alpha) order, and rows lie `stride` bytes apart. */
typedef struct VzBitmap {
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel; /* 24 or 32 */
    int32_t stride;
    uint8_t* pixels;
} VzBitmap;

/* A zero-filled bitmap, or NULL when the size is impossible or memory is short. */
static inline VzBitmap* vz_bitmap_create(int32_t width, int32_t height, int32_t bitsPerPixel) {
    if (width < 0 || height < 0 || (bitsPerPixel != 24 && bitsPerPixel != 32)) return NULL;
    int64_t stride = ((int64_t)width * (bitsPerPixel / 8) + 3) & ~(int64_t)3;
    if (stride > INT32_MAX || stride * (int64_t)height > (int64_t)1 << 34) return NULL;
    VzBitmap* bitmap = (VzBitmap*)malloc(sizeof(VzBitmap));
    if (bitmap == NULL) return NULL;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->bitsPerPixel = bitsPerPixel;
    bitmap->stride = (int32_t)stride;
    bitmap->pixels = (uint8_t*)calloc((size_t)(stride * height) + 1, 1);
    if (bitmap->pixels == NULL) {
        free(bitmap);
        return NULL;
    }
    return bitmap;
}

static inline void vz_bitmap_free(VzBitmap* bitmap) {
    if (bitmap == NULL) return;
    free(bitmap->pixels);
    free(bitmap);
}

/* The names a host resolves, in the order of the export table, and this
 * driver's addition VzLastError. */
#define VZ_EXPORT_NAMES                                                                           \
    "Query_Printer", "Initialize_Plugin", "Finalize_Plugin", "Plugin_Load_Profile",               \
        "Plugin_Free_Profile", "Set_Plugin_Preview", "Set_Plugin_Data", "Get_Plugin_Data",        \
        "Choose_Plugin_Data", "Set_Plugin_Datatype", "Get_Plugin_Datatype", "Get_GMA_Data",       \
        "Get_GMA_Desc", "Get_Plugin_Settings", "Plugin_Rip_BMP", "Prepare_PrintJob",              \
        "Finalize_PrintJob", "Insert_SpotColor", "Force_InkColor", "Plugin_SpoolPrintJob",        \
        "Plugin_OpenPrinter", "Plugin_StartDoc", "Plugin_StartPage", "Plugin_EndPage",            \
        "Plugin_StartCut", "Plugin_EndCut", "Plugin_EndDoc", "Plugin_ClosePrinter",               \
        "Plugin_PrintRow", "Plugin_PrintVector", "Plugin_Status", "Plugin_CustomEvent", "VzLastError"

/* Signatures of the exports, in the order of the export table. Set_Plugin_Preview
 * takes the job's picture for the soft proof (the plug-in keeps no reference to
 * it); Get_GMA_Data gives a new bitmap (type 1 the gamut comparison chart, 2 the
 * soft proof; width or height 0 the stored size) that the host frees with
 * vz_bitmap_free, or NULL. */
typedef void (*VzQueryPrinterFn)(void* record);
typedef void (*VzInitializePluginFn)(void);
typedef void (*VzFinalizePluginFn)(void);
typedef void (*VzPluginLoadProfileFn)(void);
typedef void (*VzPluginFreeProfileFn)(void);
typedef void (*VzSetPluginPreviewFn)(const VzBitmap* bitmap);
typedef void (*VzSetPluginDataFn)(const void* block, int32_t count);
typedef int32_t (*VzGetPluginDataFn)(void* block);
typedef int32_t (*VzChoosePluginDataFn)(int32_t code);
typedef bool (*VzSetPluginDatatypeFn)(int32_t code, const uint8_t* value);
typedef void (*VzGetPluginDatatypeFn)(int32_t code, uint8_t* value);
typedef intptr_t (*VzGetGmaDataFn)(int32_t type, int32_t reserved, int32_t width, int32_t height);
typedef void (*VzGetGmaDescFn)(int32_t ignored, uint8_t* buffer);
typedef void* (*VzGetPluginSettingsFn)(void* record);
typedef bool (*VzPluginRipBmpFn)(const VzBitmap* bitmap, int32_t inputMode, const int32_t* resolution,
                                 uint8_t applyGma, const uint8_t* jobName, const uint8_t* documentName);
typedef bool (*VzPreparePrintJobFn)(int32_t sourceWidth, int32_t sourceHeight, int32_t printWidth,
                                    int32_t printHeight, int32_t inputMode, const uint8_t* jobName);
typedef void (*VzFinalizePrintJobFn)(void);
typedef void (*VzInsertSpotColorFn)(int32_t red, int32_t green, int32_t blue, int32_t radius, int32_t l,
                                    int32_t a, int32_t b);
typedef int32_t (*VzForceInkColorFn)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
typedef int32_t (*VzPluginSpoolPrintJobFn)(const char* fileName);
typedef int32_t (*VzPluginOpenPrinterFn)(void);
typedef bool (*VzPluginStartDocFn)(const uint8_t* documentName);
typedef int32_t (*VzPluginStartPageFn)(int32_t pageNumber);
typedef void (*VzPluginEndPageFn)(void);
typedef int32_t (*VzPluginStartCutFn)(void);
typedef void (*VzPluginEndCutFn)(void);
typedef void (*VzPluginEndDocFn)(void);
typedef void (*VzPluginClosePrinterFn)(void);
typedef bool (*VzPluginPrintRowFn)(const uint8_t* channel1, const uint8_t* channel2, const uint8_t* channel3,
                                   const uint8_t* channel4, int32_t pixelCount, int32_t ignored, int32_t rowIndex);
typedef int32_t (*VzPluginPrintVectorFn)(int32_t flags, double x, double y);
typedef int32_t (*VzPluginStatusFn)(void);
typedef int32_t (*VzPluginCustomEventFn)(int32_t, int32_t);

/* This driver's addition, resolved like the others as "VzLastError": the reason
 * the last failed call gave (a profile that cannot be read, an output that cannot
 * be opened...), as one line of text; "" when there is none. The text stays valid
 * until the next call into the driver. Once a host has asked for it, the driver's
 * error messages of a failed call (without windows, the lines it would print on
 * standard error) go into this reason instead, so the person reads them once. */
typedef const char* (*VzLastErrorFn)(void);

#ifdef __cplusplus
}
#endif

#endif
