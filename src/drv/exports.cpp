// The plug-in's exported functions. Each hands its call to the plug-in object;
// no exception ever crosses into the host, it becomes the call's documented result.
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>

#include "drv/plugin_instance.h"
#include "platform/error.h"
#include "platform/short_string.h"
#include "platform/user_interaction.h"
#include "vezezu_do/vezezu_do.h"

// C linkage keeps each name unmangled, so a host can look it up exactly as written here, and
// default visibility exports it even when the rest of the library is compiled hidden.
#define VZ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The first call constructs the plug-in and its services, which may throw, so the exports call it
// only inside the lambdas they hand to guarded or recorded, never before them.
vz::Plugin& plugin() { return vz::pluginInstance(); }

// The reason of the last failed call, for VzLastError.
std::string& lastError() {
    // VzLastError returns a pointer into this string, so that pointer holds only until the text is
    // next cleared or replaced. A host that wants to keep a reason copies it before making another
    // call.
    static std::string text;
    return text;
}

// A call that failed with an exception: its reason becomes the last error and a
// line of the debug log (when the log is on).
void recordFailure(const std::string& reason) noexcept {
    // This runs inside noexcept functions, where an exception escaping from the string work would
    // end the process.
    try {
        lastError() = reason;
        // Asks for the existing object instead of calling plugin(): when the failure was the
        // construction itself, plugin() would try to construct it again from within the error
        // path.
        if (vz::Plugin* p = vz::createdPluginInstance(); p != nullptr && p->debugLog().enabled())
            p->debugLog().write("Failed: " + reason);
    } catch (...) {
        // out of memory while recording: the call's result still tells the failure
    }
}

// A call whose only sign of failure is an exception: it gives `failed` then.
template <typename F, typename R>
R guarded(R failed, F&& work) noexcept {
    // R comes from the first argument alone, and the result of work is converted to it. That is
    // why callers spell out types such as int32_t(1).
    try {
        return work();
    } catch (...) {
        // Has to run inside the handler, while the exception is still the current one.
        recordFailure(vz::currentErrorReason());
        return failed;
    }
}

// The form for calls without a result, chosen by its single argument. Neither form of guarded
// clears the last error on success, so the reason of an earlier failed call survives a later
// successful Plugin_EndPage or Plugin_EndDoc.
template <typename F>
void guarded(F&& work) noexcept {
    try {
        work();
    } catch (...) {
        recordFailure(vz::currentErrorReason());
    }
}
// A host that has asked for a reason reads them: from then on the headless
// error messages of a failing call become its reason instead of extra lines.
bool hostReadsReasons = false;

// One call whose failure the host may ask about. `failed` says from the call's
// result whether it failed; `reason` gives the call's own account of it.
template <typename R, typename Work, typename Failed, typename Reason>
R recorded(R onException, Work&& work, Failed&& failed, Reason&& reason) noexcept {
    // The outer try covers what the inner one does not: clearing the text, starting the capture
    // and collecting its messages. A throw there gives onException without a recorded reason.
    try {
        // Cleared before the work, so after a successful call the host reads an empty reason and
        // not that of an older failure.
        lastError().clear();
        // Declared outside the inner try so that the capture outlives the work and its messages
        // can still be taken after an exception.
        std::optional<vz::HeadlessErrorCapture> capture;
        if (hostReadsReasons) capture.emplace();
        std::string why;
        // If work throws, this value stays and is returned; if only reason throws, the result of
        // work is already stored and is kept.
        R result = onException;
        try {
            result = work();
            if (!failed(result)) return result;
            // Asked only after a failure and still inside the try, because the reason callbacks
            // may reach into the plug-in and throw as well.
            why = reason();
        } catch (...) {
            why = vz::currentErrorReason();
        }
        // The messages the driver would have printed tell the same failure: they
        // are the reason when the call gives none of its own, and are not said
        // twice when it does.
        std::string boxes = capture ? capture->take() : std::string();
        // The call's own account wins over captured messages. Get_GMA_Data, for instance, gives an
        // empty reason, so the captured text is used; without a capture the recorded reason is
        // then empty, though the failure is still logged.
        recordFailure(why.empty() ? boxes : why);
        return result;
    } catch (...) {
        return onException;
    }
}

}  // namespace

VZ_EXPORT void Query_Printer(void* record) {
    guarded([&] { plugin().queryPrinter(static_cast<uint8_t*>(record)); });
}

// Declared ahead of its definition because Initialize_Plugin passes its address on.
VZ_EXPORT void Plugin_Load_Profile(void);

VZ_EXPORT void Initialize_Plugin(void) {
    // The plug-in receives the address of the exported function as an integer, not a callable
    // type.
    guarded([&] { plugin().initialize(reinterpret_cast<uintptr_t>(&Plugin_Load_Profile)); });
}

VZ_EXPORT void Finalize_Plugin(void) {
    guarded([&] { plugin().finalize(); });
}

VZ_EXPORT void Plugin_Load_Profile(void) {
    guarded([&] { plugin().loadProfile(); });
}

VZ_EXPORT void Plugin_Free_Profile(void) {
    guarded([&] { plugin().freeProfile(); });
}

VZ_EXPORT void Set_Plugin_Preview(const VzBitmap* bitmap) {
    // Checked before the dereference; a null picture is ignored and records nothing.
    if (bitmap == nullptr) return;
    guarded([&] { plugin().gmaTools().setPreview(*bitmap); });
}

VZ_EXPORT intptr_t Get_GMA_Data(int32_t type, int32_t, int32_t width, int32_t height) {
    // release() gives up ownership, so the host receives the raw handle as an integer and nothing
    // here frees it afterwards. A null handle becomes 0, which counts as failure just as an
    // exception does.
    return recorded(
        intptr_t(0), [&] { return reinterpret_cast<intptr_t>(plugin().gmaTools().gmaData(type, width, height).release()); },
        [](intptr_t r) { return r == 0; }, [] { return std::string(); });
}

VZ_EXPORT int32_t Choose_Plugin_Data(int32_t code) {
    // A returned 0 counts as failure even without an exception; the reason is then whatever
    // messages were captured, if any.
    return recorded(
        int32_t(0), [&] { return int32_t(plugin().chooseData(code)); }, [](int32_t r) { return r == 0; },
        [] { return std::string(); });
}

VZ_EXPORT void Set_Plugin_Data(const void* block, int32_t count) {
    guarded([&] { plugin().setData(static_cast<const uint8_t*>(block), count); });
}

VZ_EXPORT int32_t Get_Plugin_Data(void* block) {
    // After an exception the host still gets the block size, not 0, so this result alone does not
    // reveal the failure.
    return guarded(int32_t(vz::DriverState::kBlockSize),
                   [&] { return plugin().getData(static_cast<uint8_t*>(block)); });
}

VZ_EXPORT bool Set_Plugin_Datatype(int32_t code, const uint8_t* value) {
    // The short string is converted inside the lambda, so an exception from the conversion also
    // ends as false.
    return guarded(false, [&] { return plugin().setDatatype(code, vz::fromShortString(value)); });
}

VZ_EXPORT void Get_Plugin_Datatype(int32_t code, uint8_t* value) {
    if (value == nullptr) return;
    // The first byte of a short string is its length, so the host finds an empty string if
    // getDatatype throws.
    value[0] = 0;
    guarded([&] { vz::writeShortString(value, VZ_SHORT_STRING_SIZE, plugin().getDatatype(code)); });
}

VZ_EXPORT void Get_GMA_Desc(int32_t, uint8_t* buffer) {
    guarded([&] { plugin().getGmaDesc(buffer); });
}

VZ_EXPORT void* Get_Plugin_Settings(void* record) {
    return guarded(static_cast<void*>(nullptr), [&] {
        // The casts only change the pointer's type to the one the public header promises; no copy
        // of the settings is made here.
        return const_cast<void*>(static_cast<const void*>(plugin().getSettings(static_cast<uint8_t*>(record))));
    });
}

VZ_EXPORT bool Prepare_PrintJob(int32_t sourceWidth, int32_t sourceHeight, int32_t printWidth, int32_t printHeight,
                                int32_t inputMode, const uint8_t* jobName) {
    // True means failure here, for the result of prepare as well as for an exception, so the
    // failure test returns the value unchanged.
    return recorded(
        true,
        [&] {
            return plugin().job().prepare(sourceWidth, sourceHeight, printWidth, printHeight, inputMode,
                                          vz::fromShortString(jobName));
        },
        [](bool r) { return r; }, [] { return plugin().job().failureReason(); });
}

VZ_EXPORT void Finalize_PrintJob(void) {
    guarded([&] { plugin().job().finalize(); });
}

VZ_EXPORT int32_t Plugin_OpenPrinter(void) {
    // Any value other than 0 is a failure; an exception gives 1.
    return recorded(
        int32_t(1), [&] { return plugin().job().openPrinter(); }, [](int32_t r) { return r != 0; },
        [] { return plugin().job().failureReason(); });
}

VZ_EXPORT bool Plugin_StartDoc(const uint8_t* documentName) {
    // True means failure, and the reason is a fixed sentence, not the job's own failureReason.
    return recorded(
        true, [&] { return plugin().job().startDoc(vz::fromShortString(documentName)); }, [](bool r) { return r; },
        [] { return std::string("the print header could not be written"); });
}

VZ_EXPORT int32_t Plugin_StartPage(int32_t pageNumber) {
    guarded([&] { plugin().job().startPage(pageNumber); });
    // Returned even when startPage threw; the host learns of that only through VzLastError.
    // Plugin_StartCut and Plugin_PrintVector behave the same way.
    return 0;
}

VZ_EXPORT bool Plugin_PrintRow(const uint8_t* channel1, const uint8_t* channel2, const uint8_t* channel3,
                               const uint8_t* channel4, int32_t pixelCount, int32_t, int32_t rowIndex) {
    // Each row goes through recorded, so the last error is cleared per row and describes the
    // latest row only. True means failure.
    return recorded(
        true, [&] { return plugin().job().printRow(channel1, channel2, channel3, channel4, pixelCount, rowIndex); },
        [](bool r) { return r; }, [] { return plugin().job().failureReason(); });
}

VZ_EXPORT void Plugin_EndPage(void) {
    guarded([&] { plugin().job().endPage(); });
}

VZ_EXPORT int32_t Plugin_StartCut(void) {
    guarded([&] { plugin().job().startCut(); });
    return 0;
}

VZ_EXPORT int32_t Plugin_PrintVector(int32_t flags, double x, double y) {
    guarded([&] { plugin().job().printVector(flags, x, y); });
    return 0;
}

VZ_EXPORT void Plugin_EndCut(void) {
    guarded([&] { plugin().job().endCut(); });
}

VZ_EXPORT void Plugin_EndDoc(void) {
    guarded([&] { plugin().job().endDoc(); });
}

VZ_EXPORT void Plugin_ClosePrinter(void) {
    guarded([&] { plugin().job().closePrinter(); });
}

VZ_EXPORT int32_t Plugin_Status(void) {
    // An exception is reported as status 1.
    return guarded(int32_t(1), [&] { return plugin().job().status(); });
}

VZ_EXPORT bool Plugin_Rip_BMP(const VzBitmap* bitmap, int32_t inputMode, const int32_t* resolution, uint8_t applyGma,
                              const uint8_t* jobName, const uint8_t* documentName) {
    // True means failure. This return comes before recorded, so the last error keeps whatever it
    // held.
    if (bitmap == nullptr || resolution == nullptr) return true;
    return recorded(
        true,
        [&] {
            // The resolution argument must point to at least two values, which are passed on in
            // their order.
            return plugin().ripBitmap(*bitmap, inputMode, resolution[0], resolution[1], applyGma != 0,
                                      vz::fromShortString(jobName), vz::fromShortString(documentName));
        },
        [](bool r) { return r; }, [] { return plugin().job().failureReason(); });
}

VZ_EXPORT void Insert_SpotColor(int32_t red, int32_t green, int32_t blue, int32_t radius, int32_t l, int32_t a,
                                int32_t b) {
    guarded([&] { plugin().job().insertSpotColor(red, green, blue, radius, l, a, b); });
}

VZ_EXPORT int32_t Plugin_SpoolPrintJob(const char* fileName) {
    // A host sees 0 as a failure, since only 1 counts as success below; no reason is recorded for
    // a null name.
    if (fileName == nullptr) return 0;
    return recorded(
        int32_t(0), [&] { return plugin().spoolPrintJob(fileName); }, [](int32_t r) { return r != 1; },
        [] { return std::string(); });
}

// Accepts any arguments, does nothing with them and reports 0.
VZ_EXPORT int32_t Force_InkColor(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

// An abort only sets a flag. It uses createdPluginInstance because constructing the plug-in is not
// allowed in a signal handler; before the plug-in exists the event is dropped. Relaxed order is
// enough for a flag that publishes no other data.
VZ_EXPORT int32_t Plugin_CustomEvent(int32_t event, int32_t) {
    // Nothing but atomic loads and a store: hosts call this from signal handlers.
    if (event == VZ_EVENT_ABORT)
        if (vz::Plugin* p = vz::createdPluginInstance()) p->switches().abortRequested.store(true, std::memory_order_relaxed);
    return 0;
}

VZ_EXPORT const char* VzLastError(void) {
    // Set by the first query and never reset: calls made before it ran without a capture, later
    // ones through recorded have one.
    hostReadsReasons = true;
    return lastError().c_str();
}

// The exports keep the signatures of the public header.
static_assert(std::is_same_v<decltype(&Query_Printer), VzQueryPrinterFn>);
// A host finds these functions by name, where no compiler compares types. A changed parameter or
// return type therefore stops the build here; a new export needs a line of its own.
static_assert(std::is_same_v<decltype(&Initialize_Plugin), VzInitializePluginFn>);
static_assert(std::is_same_v<decltype(&Finalize_Plugin), VzFinalizePluginFn>);
static_assert(std::is_same_v<decltype(&Plugin_Load_Profile), VzPluginLoadProfileFn>);
static_assert(std::is_same_v<decltype(&Plugin_Free_Profile), VzPluginFreeProfileFn>);
static_assert(std::is_same_v<decltype(&Set_Plugin_Preview), VzSetPluginPreviewFn>);
static_assert(std::is_same_v<decltype(&Choose_Plugin_Data), VzChoosePluginDataFn>);
static_assert(std::is_same_v<decltype(&Set_Plugin_Data), VzSetPluginDataFn>);
static_assert(std::is_same_v<decltype(&Get_Plugin_Data), VzGetPluginDataFn>);
static_assert(std::is_same_v<decltype(&Set_Plugin_Datatype), VzSetPluginDatatypeFn>);
static_assert(std::is_same_v<decltype(&Get_Plugin_Datatype), VzGetPluginDatatypeFn>);
static_assert(std::is_same_v<decltype(&Get_GMA_Data), VzGetGmaDataFn>);
static_assert(std::is_same_v<decltype(&Get_GMA_Desc), VzGetGmaDescFn>);
static_assert(std::is_same_v<decltype(&Get_Plugin_Settings), VzGetPluginSettingsFn>);
static_assert(std::is_same_v<decltype(&Force_InkColor), VzForceInkColorFn>);
static_assert(std::is_same_v<decltype(&Prepare_PrintJob), VzPreparePrintJobFn>);
static_assert(std::is_same_v<decltype(&Finalize_PrintJob), VzFinalizePrintJobFn>);
static_assert(std::is_same_v<decltype(&Plugin_OpenPrinter), VzPluginOpenPrinterFn>);
static_assert(std::is_same_v<decltype(&Plugin_StartDoc), VzPluginStartDocFn>);
static_assert(std::is_same_v<decltype(&Plugin_StartPage), VzPluginStartPageFn>);
static_assert(std::is_same_v<decltype(&Plugin_PrintRow), VzPluginPrintRowFn>);
static_assert(std::is_same_v<decltype(&Plugin_EndPage), VzPluginEndPageFn>);
static_assert(std::is_same_v<decltype(&Plugin_StartCut), VzPluginStartCutFn>);
static_assert(std::is_same_v<decltype(&Plugin_PrintVector), VzPluginPrintVectorFn>);
static_assert(std::is_same_v<decltype(&Plugin_EndCut), VzPluginEndCutFn>);
static_assert(std::is_same_v<decltype(&Plugin_EndDoc), VzPluginEndDocFn>);
static_assert(std::is_same_v<decltype(&Plugin_ClosePrinter), VzPluginClosePrinterFn>);
static_assert(std::is_same_v<decltype(&Plugin_Status), VzPluginStatusFn>);
static_assert(std::is_same_v<decltype(&Plugin_Rip_BMP), VzPluginRipBmpFn>);
static_assert(std::is_same_v<decltype(&Insert_SpotColor), VzInsertSpotColorFn>);
static_assert(std::is_same_v<decltype(&Plugin_SpoolPrintJob), VzPluginSpoolPrintJobFn>);
static_assert(std::is_same_v<decltype(&Plugin_CustomEvent), VzPluginCustomEventFn>);
static_assert(std::is_same_v<decltype(&VzLastError), VzLastErrorFn>);
