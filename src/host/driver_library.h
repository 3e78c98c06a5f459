// Loading a driver library the way the host contract asks: check the file, load
// it, resolve Query_Printer first (its absence means "not a plug-in"), then the
// other names; a missing name is simply never called.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/error.h"
#include "vezezu_do/vezezu_do.h"

namespace riphost {

class HostError : public vz::Error {
public:
    explicit HostError(const std::string& message) : vz::Error(vz::ErrorKind::Invalid, message) {}
};

struct DriverExports {
    VzQueryPrinterFn queryPrinter = nullptr;
    VzInitializePluginFn initializePlugin = nullptr;
    VzFinalizePluginFn finalizePlugin = nullptr;
    VzPluginLoadProfileFn loadProfile = nullptr;
    VzPluginFreeProfileFn freeProfile = nullptr;
    VzSetPluginPreviewFn setPreview = nullptr;
    VzSetPluginDataFn setData = nullptr;
    VzGetPluginDataFn getData = nullptr;
    VzChoosePluginDataFn chooseData = nullptr;
    VzSetPluginDatatypeFn setDatatype = nullptr;
    VzGetPluginDatatypeFn getDatatype = nullptr;
    VzGetGmaDataFn getGmaData = nullptr;
    VzGetGmaDescFn getGmaDesc = nullptr;
    VzGetPluginSettingsFn getSettings = nullptr;
    VzPluginRipBmpFn ripBmp = nullptr;
    VzPreparePrintJobFn preparePrintJob = nullptr;
    VzFinalizePrintJobFn finalizePrintJob = nullptr;
    VzInsertSpotColorFn insertSpotColor = nullptr;
    VzForceInkColorFn forceInkColor = nullptr;
    VzPluginSpoolPrintJobFn spoolPrintJob = nullptr;
    VzPluginOpenPrinterFn openPrinter = nullptr;
    VzPluginStartDocFn startDoc = nullptr;
    VzPluginStartPageFn startPage = nullptr;
    VzPluginEndPageFn endPage = nullptr;
    VzPluginStartCutFn startCut = nullptr;
    VzPluginEndCutFn endCut = nullptr;
    VzPluginEndDocFn endDoc = nullptr;
    VzPluginClosePrinterFn closePrinter = nullptr;
    VzPluginPrintRowFn printRow = nullptr;
    VzPluginPrintVectorFn printVector = nullptr;
    VzPluginStatusFn status = nullptr;
    VzPluginCustomEventFn customEvent = nullptr;
    VzLastErrorFn lastError = nullptr;  // this driver's addition; absent in others
};

class DriverLibrary {
public:
    // Throws HostError with a message for the user when the file is missing, cannot
    // be loaded, or is not a plug-in.
    explicit DriverLibrary(const std::filesystem::path& path);
    ~DriverLibrary();
    DriverLibrary(const DriverLibrary&) = delete;
    DriverLibrary& operator=(const DriverLibrary&) = delete;

    const DriverExports& exports() const { return exports_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    void* handle_ = nullptr;
    DriverExports exports_;
};

// The driver in the program folder: beside the running program in a build
// folder, <prefix>/lib/vezezu-do when installed.
std::filesystem::path defaultDriverPath();

}  // namespace riphost
