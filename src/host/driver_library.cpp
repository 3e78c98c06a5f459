/*
 * Loads a driver at run time and fills a table of function pointers from its exported names.
 * Query_Printer decides whether the file counts as a plug-in; the other entries may stay null, so
 * callers must test an entry before calling it. The pointers are meant to be used while the
 * DriverLibrary object lives.
 */
#include "host/driver_library.h"

#include <dlfcn.h>

#include "platform/folders.h"

namespace riphost {

namespace {

// The pointer type comes from the slot, so a wrong type in DriverExports is not noticed here:
// dlsym returns a bare address. A name that is not found leaves the slot null.
template <typename F>
void resolve(void* handle, const char* name, F& slot) {
    slot = reinterpret_cast<F>(::dlsym(handle, name));
}

}  // namespace

DriverLibrary::DriverLibrary(const std::filesystem::path& path) : path_(path) {
    // The error code overload makes an unreadable path count as not found instead of throwing a
    // filesystem exception.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw HostError("driver library not found: " + path.string());
    // The library stays mapped after it is released: the toolkit it carries keeps
    // process-wide state that does not survive being unloaded.
    handle_ = ::dlopen(std::filesystem::absolute(path, ec).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle_ == nullptr) {
        // Fetched once and kept, because dlerror clears its message when it is read.
        const char* why = ::dlerror();
        throw HostError("cannot load driver library " + path.string() + ": " + (why ? why : "unknown error"));
    }
    resolve(handle_, "Query_Printer", exports_.queryPrinter);
    // The destructor does not run for an object whose constructor throws, so the handle must be
    // released here.
    if (exports_.queryPrinter == nullptr) {
        ::dlclose(handle_);
        handle_ = nullptr;
        throw HostError(path.string() + " is not a printer plug-in (it has no Query_Printer)");
    }
    DriverExports& e = exports_;
    resolve(handle_, "Initialize_Plugin", e.initializePlugin);
    resolve(handle_, "Finalize_Plugin", e.finalizePlugin);
    resolve(handle_, "Plugin_Load_Profile", e.loadProfile);
    resolve(handle_, "Plugin_Free_Profile", e.freeProfile);
    resolve(handle_, "Set_Plugin_Preview", e.setPreview);
    resolve(handle_, "Set_Plugin_Data", e.setData);
    resolve(handle_, "Get_Plugin_Data", e.getData);
    resolve(handle_, "Choose_Plugin_Data", e.chooseData);
    resolve(handle_, "Set_Plugin_Datatype", e.setDatatype);
    resolve(handle_, "Get_Plugin_Datatype", e.getDatatype);
    resolve(handle_, "Get_GMA_Data", e.getGmaData);
    resolve(handle_, "Get_GMA_Desc", e.getGmaDesc);
    resolve(handle_, "Get_Plugin_Settings", e.getSettings);
    resolve(handle_, "Plugin_Rip_BMP", e.ripBmp);
    resolve(handle_, "Prepare_PrintJob", e.preparePrintJob);
    resolve(handle_, "Finalize_PrintJob", e.finalizePrintJob);
    resolve(handle_, "Insert_SpotColor", e.insertSpotColor);
    resolve(handle_, "Force_InkColor", e.forceInkColor);
    resolve(handle_, "Plugin_SpoolPrintJob", e.spoolPrintJob);
    resolve(handle_, "Plugin_OpenPrinter", e.openPrinter);
    resolve(handle_, "Plugin_StartDoc", e.startDoc);
    resolve(handle_, "Plugin_StartPage", e.startPage);
    resolve(handle_, "Plugin_EndPage", e.endPage);
    resolve(handle_, "Plugin_StartCut", e.startCut);
    resolve(handle_, "Plugin_EndCut", e.endCut);
    resolve(handle_, "Plugin_EndDoc", e.endDoc);
    resolve(handle_, "Plugin_ClosePrinter", e.closePrinter);
    resolve(handle_, "Plugin_PrintRow", e.printRow);
    resolve(handle_, "Plugin_PrintVector", e.printVector);
    resolve(handle_, "Plugin_Status", e.status);
    resolve(handle_, "Plugin_CustomEvent", e.customEvent);
    resolve(handle_, "VzLastError", e.lastError);
}

DriverLibrary::~DriverLibrary() {
    // Gives back this object's reference only; the load flags keep the code mapped.
    if (handle_ != nullptr) ::dlclose(handle_);
}

std::filesystem::path defaultDriverPath() {
    return vz::Folders::fromSystem().programFolder / "vezezu_do.drv";
}

}  // namespace riphost
