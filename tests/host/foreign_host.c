/* A minimal host written against the public header only: it loads the driver by
 * name, checks the calls' documented results, and prints "N passed, N failed". */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "vezezu_do/vezezu_do.h"

/* CHECK counts into these two. The last line printed reports them, and a single failure turns the
   exit status into 1, while status 2 stands for a run that could not start. */
static int passed, failed;

/* The condition is evaluated once, so calls with side effects can stand inside it. A failure is
   printed and counted but does not stop the run, and the do/while makes the macro one statement
   after an if. */
#define CHECK(cond)                                                  \
    do {                                                             \
        if (cond) {                                                  \
            ++passed;                                                \
        } else {                                                     \
            ++failed;                                                \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
        }                                                            \
    } while (0)

/* Ends the program with status 2 when the name is not exported, so main can call what it gets back
   without a null test. */
static void *resolve(void *lib, const char *name) {
    void *fn = dlsym(lib, name);
    if (fn == NULL) {
        fprintf(stderr, "missing export %s\n", name);
        exit(2);
    }
    return fn;
}

/* Writes a count byte followed by the text without a terminator. The buffer needs strlen + 1
   bytes, the text may have at most 255, and whatever lay behind the text stays in the buffer. */
static void shortString(uint8_t *out, const char *text) {
    size_t n = strlen(text);
    out[0] = (uint8_t)n;
    memcpy(out + 1, text, n);
}

/* Least significant byte first: 0x1C, 0x02, 0, 0 gives 28 + 2 * 256 = 540. The top byte is made
   unsigned before the shift, since shifting a one into the sign bit of an int is undefined. */
static int32_t readI32(const uint8_t *p) { return (int32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24); }
/* Copying the bytes avoids reading a double through a pointer that may not be aligned for one. The
   bytes are taken in the machine's own order. */
static double readF64(const uint8_t *p) { double d; memcpy(&d, p, 8); return d; }
static float readF32(const uint8_t *p) { float f; memcpy(&f, p, 4); return f; }

/* The checks share one driver and build on each other: the resolution 540 put in by
   Set_Plugin_Data is what later checks read back as a data type and in the job status. Moving a
   block can therefore break those after it. `value` serves as both input and output buffer
   throughout. */
int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: foreign_host DRIVER\n");
        return 2;
    }
    /* mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
       literal. */
    char config[] = "/tmp/vz-foreign-XXXXXX";
    if (mkdtemp(config) == NULL) return 2;
    /* The environment is set before the library is loaded, so code that runs at load time already
       sees the temporary folder. The key file is looked for there further down. */
    setenv("XDG_CONFIG_HOME", config, 1);
    setenv("XDG_CACHE_HOME", config, 1);
    setenv("XDG_DATA_HOME", config, 1);
    setenv("VEZEZU_DO_HEADLESS", "1", 1);

    /* RTLD_NOW makes an unresolved symbol fail here and not in the middle of a check.
       RTLD_NODELETE keeps the code mapped after the dlclose at the end. */
    void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (lib == NULL) {
        fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 2;
    }
    VzQueryPrinterFn queryPrinter = (VzQueryPrinterFn)resolve(lib, "Query_Printer");
    VzInitializePluginFn initialize = (VzInitializePluginFn)resolve(lib, "Initialize_Plugin");
    VzFinalizePluginFn finalize = (VzFinalizePluginFn)resolve(lib, "Finalize_Plugin");
    VzSetPluginDataFn setData = (VzSetPluginDataFn)resolve(lib, "Set_Plugin_Data");
    VzGetPluginDataFn getData = (VzGetPluginDataFn)resolve(lib, "Get_Plugin_Data");
    VzSetPluginDatatypeFn setDatatype = (VzSetPluginDatatypeFn)resolve(lib, "Set_Plugin_Datatype");
    VzGetPluginDatatypeFn getDatatype = (VzGetPluginDatatypeFn)resolve(lib, "Get_Plugin_Datatype");
    VzGetPluginSettingsFn getSettings = (VzGetPluginSettingsFn)resolve(lib, "Get_Plugin_Settings");
    VzGetGmaDescFn getGmaDesc = (VzGetGmaDescFn)resolve(lib, "Get_GMA_Desc");
    VzForceInkColorFn forceInkColor = (VzForceInkColorFn)resolve(lib, "Force_InkColor");
    VzPluginCustomEventFn customEvent = (VzPluginCustomEventFn)resolve(lib, "Plugin_CustomEvent");
    VzChoosePluginDataFn chooseData = (VzChoosePluginDataFn)resolve(lib, "Choose_Plugin_Data");
    VzPreparePrintJobFn prepare = (VzPreparePrintJobFn)resolve(lib, "Prepare_PrintJob");
    VzFinalizePrintJobFn finalizeJob = (VzFinalizePrintJobFn)resolve(lib, "Finalize_PrintJob");
    VzLastErrorFn lastError = (VzLastErrorFn)resolve(lib, "VzLastError");

    uint8_t value[256];
    /* This value is accepted before Initialize_Plugin has run, so the setter must work on a driver
       that has not been initialized. */
    shortString(value, "0");
    CHECK(setDatatype(23, value));
    initialize();

    /* A fresh user's first start stores the defaults as one 2240-byte value. */
    uint8_t block[VZ_DRIVER_STATE_SIZE + 1];
    CHECK(getData(NULL) == 2240);
    /* The block is one byte longer than the state. If that byte is still 0x5A after the call, the
       driver did not overwrite it. */
    memset(block, 0x5A, sizeof block);
    CHECK(getData(block) == 2240);
    CHECK(block[2240] == 0x5A);
    char keyFile[256];
    snprintf(keyFile, sizeof keyFile, "%s/Kestrawyn/key.reg", config);
    FILE *f = fopen(keyFile, "rb");
    CHECK(f != NULL);
    if (f != NULL) {
        static uint8_t stored[8192];
        size_t n = fread(stored, 1, sizeof stored, f);
        fclose(f);
        int found = 0;
        /* The value may lie anywhere in the file, so the search moves a byte at a time, looking
           for the length 2240 followed by the same bytes. The bound keeps both reads inside what
           was read; a file under 2244 bytes finds nothing. */
        for (size_t i = 0; i + 4 + 2240 <= n; ++i)
            if (readI32(stored + i) == 2240 && memcmp(stored + i + 4, block, 2240) == 0) found = 1;
        CHECK(found);
    }

    /* The printer description. */
    uint8_t description[VZ_PRINTER_DESCRIPTION_SIZE];
    queryPrinter(description);
    CHECK(readI32(description) == 100);
    CHECK(description[4] == 16 && memcmp(description + 5, "Vezezu DO Driver", 16) == 0);
    CHECK(description[516] == 9 && memcmp(description + 517, "Vezezu_DO", 9) == 0);
    CHECK(readF64(description + 552) == 1320.0);
    CHECK(readI32(description + 576) == 2240);

    /* Set_Plugin_Data: oversize and wrong signature change nothing; 14 bytes with
     * the signature change only those. */
    uint8_t copy[VZ_DRIVER_STATE_SIZE], now[VZ_DRIVER_STATE_SIZE];
    memcpy(copy, block, 2240);
    copy[1952] = 0x1C; /* ResolutionX 540 */
    copy[1953] = 0x02;
    setData(copy, 2241);
    getData(now);
    CHECK(memcmp(now, block, 2240) == 0);
    /* Byte 4 is the signature's count and bytes 5 to 13 its text, so byte 9 is the second z of
       Vezezu_DO. Spoiling it must block the whole write, and putting it back lets the 540 through. */
    copy[9] = 'x';
    setData(copy, 2240);
    getData(now);
    CHECK(memcmp(now, block, 2240) == 0);
    copy[9] = 'z';
    setData(copy, 2240);
    getData(now);
    CHECK(readI32(now + 1952) == 540);
    /* A four-byte number, the count 9 and nine letters make 14 bytes, the shortest block here that
       carries the full signature. */
    uint8_t head[14] = {0x40, 0, 0, 0, 9, 'V', 'e', 'z', 'e', 'z', 'u', '_', 'D', 'O'};
    setData(head, 14);
    getData(now);
    CHECK(readI32(now) == 0x40 && readI32(now + 1952) == 540);
    setData(head, -5);
    setData(head, 0);

    /* Data types. */
    shortString(value, "1219.6");
    /* The value is rounded to a whole number, which shows both in the text read back and in the
       float inside the state. */
    CHECK(setDatatype(19, value));
    getDatatype(19, value);
    CHECK(value[0] == 4 && memcmp(value + 1, "1220", 4) == 0);
    getData(now);
    CHECK(readF32(now + 2232) == 1220.0f);
    shortString(value, "fast");
    CHECK(!setDatatype(17, value));
    getDatatype(17, value);
    CHECK(value[0] == 3 && memcmp(value + 1, "540", 3) == 0);
    /* Filling the buffer first proves that the zero count was written by the call and is not a
       leftover. */
    memset(value, 'x', sizeof value);
    getDatatype(13, value);
    CHECK(value[0] == 0);
    /* A short string whose length byte says 255. */
    memset(value, '7', sizeof value);
    /* A count of 255 takes up the whole 256-byte buffer, which leaves no room for a terminator;
       the last character sits at index 255. */
    value[0] = 255;
    CHECK(setDatatype(14, value));
    getDatatype(14, value);
    CHECK(value[0] == 255 && value[255] == '7');

    /* The job status record and the small calls. */
    uint8_t status[VZ_JOB_STATUS_SIZE];
    void *own = getSettings(status);
    CHECK(own != NULL && memcmp(own, status, VZ_JOB_STATUS_SIZE) == 0);
    CHECK(status[276] == 24 && memcmp(status + 277, "Initializing Printjob...", 24) == 0);
    CHECK(readI32(status + 532) == 540);
    uint8_t desc[20];
    getGmaDesc(0, desc);
    CHECK(desc[0] == 19 && memcmp(desc + 1, "Not implimented yet", 19) == 0);
    CHECK(forceInkColor(1, 2, 3, 4, 5, 6) == 0);
    CHECK(customEvent(7, 8) == 0);

    /* Profiles by name: applied whole, or refused with the reason the host can read. */
    CHECK(strcmp(lastError(), "") == 0);
    shortString(value, "No_Such_Profile");
    /* Setting the name succeeds even though there is no such profile; it is applying it that
       returns 0 and leaves the reason. The next successful apply empties that reason again. */
    CHECK(setDatatype(VZ_DT_PROFILE, value));
    CHECK(chooseData(VZ_CHOOSE_APPLY_PROFILE) == 0);
    CHECK(strstr(lastError(), "profile not found: No_Such_Profile") != NULL);
    shortString(value, "VEZEZU_SOL_CMYK_OrGr_NORMAL");
    CHECK(setDatatype(VZ_DT_PROFILE, value));
    CHECK(chooseData(VZ_CHOOSE_APPLY_PROFILE) == 1);
    CHECK(strcmp(lastError(), "") == 0);
    getData(now);
    CHECK(readI32(now + VZ_DS_INK_SET) == 1 && readI32(now + VZ_DS_RESOLUTION_X) == 720);
    getDatatype(VZ_DT_PROFILE_CHECK, value);
    CHECK(value[0] == 0);
    shortString(value, "");
    CHECK(setDatatype(VZ_DT_PROFILE, value));
    CHECK(chooseData(VZ_CHOOSE_APPLY_CLOSEST_PROFILE) == 1);
    getDatatype(VZ_DT_PROFILE, value);
    CHECK(value[0] > 0 && strstr((const char *)value + 1, "VEZEZU_SOL_CMYK_OrGr_NORMAL.icc") != NULL);

    /* A job whose profile cannot separate fails, and says why. */
    shortString(value, "/nonexistent/Vinyl.icc");
    CHECK(setDatatype(VZ_DT_PROFILE, value));
    shortString(value, "job");
    /* Unlike the setters, Prepare_PrintJob returns nonzero on failure. Finalize_PrintJob is called
       after the failed job all the same, and once more after an abort. */
    CHECK(prepare(10, 10, 20, 20, VZ_INPUT_RGB, value));
    CHECK(strstr(lastError(), "profile not found: /nonexistent/Vinyl.icc") != NULL);
    finalizeJob();
    CHECK(customEvent(VZ_EVENT_ABORT, 0) == 0);
    finalizeJob();

    /* Sizes far beyond what the driver prints fail the job with a reason; the
       largest it takes prepare (the sanitizer build stops on any overflow). */
    shortString(value, "");
    CHECK(setDatatype(VZ_DT_PROFILE, value));
    shortString(value, "sizes");
    {
        /* The last refused row and the first taken one mark the limit from both sides: 16777217
           fails where 16777216, which is 2 to the power 24, passes. The second and fourth sizes
           may go far beyond that. */
        const int32_t refused[][4] = {{100000000, 10, 20, 20}, {10, 10, 100000000, 10},
                                      {100000000, 100000000, 100000000, 100000000}, {16777217, 1, 16777216, 1}};
        for (int i = 0; i < 4; ++i) {
            CHECK(prepare(refused[i][0], refused[i][1], refused[i][2], refused[i][3], VZ_INPUT_RGB, value));
            CHECK(lastError()[0] != 0);
            finalizeJob();
        }
        const int32_t taken[][4] = {{16777216, 1, 16777216, 1}, {1, 100000000, 20, 2147483647}};
        for (int i = 0; i < 2; ++i) {
            CHECK(!prepare(taken[i][0], taken[i][1], taken[i][2], taken[i][3], VZ_INPUT_RGB, value));
            finalizeJob();
        }
    }

    shortString(value, "0");
    setDatatype(23, value);
    finalize();
    dlclose(lib);

    char command[512];
    snprintf(command, sizeof command, "rm -rf '%s'", config);
    /* A folder left behind is reported but does not count as a failed check. */
    if (system(command) != 0) fprintf(stderr, "could not remove %s\n", config);
    printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
