/*
 * Prints one of the driver's sheets, or for "ink-mix" only writes text to standard output.
 * runSheet applies a given profile first, turns the kind into the driver's code, settles the
 * destination and then asks the driver for the sheet. File output goes through PrintOutput and is
 * committed only after the driver reports success.
 */
#include "host/sheet_command.h"

#include <cstdio>
#include <map>
#include <optional>

#include "host/driver_library.h"
#include "host/print_command.h"
#include "host/print_output.h"

namespace riphost {

namespace {

int32_t sheetCode(const SheetOptions& o) {
    if (o.kind == "profile") return VZ_CHOOSE_SHEET_PROFILE;
    if (o.kind == "ramps") return VZ_CHOOSE_SHEET_RAMPS;
    if (o.kind == "combinations") return VZ_CHOOSE_SHEET_COMBINATIONS;
    if (o.kind == "test-page") return VZ_CHOOSE_SHEET_TEST_PAGE;
    if (o.kind == "patches") {
        // The grid counts levels per axis: 5 gives 5 x 5 x 5 = 125 patches and 6 gives 216, but 4
        // selects the set of 128, not 64.
        static const std::map<int, int32_t> byGrid = {
            {4, VZ_CHOOSE_SHEET_PATCHES_128}, {5, VZ_CHOOSE_SHEET_PATCHES_125}, {6, VZ_CHOOSE_SHEET_PATCHES_216}};
        auto it = byGrid.find(o.grid);
        if (it == byGrid.end()) throw HostError("patches come in grids of 4, 5 or 6 levels, not " + std::to_string(o.grid));
        return it->second;
    }
    throw HostError("unknown sheet \"" + o.kind + "\" (profile, ramps, patches, combinations, ink-mix or test-page)");
}

}  // namespace

int runSheet(HostSession& session, const SheetOptions& o) {
    const DriverExports& d = session.driver();
    if (d.chooseData == nullptr) throw HostError("the driver cannot print its sheets");
    if (!o.profile.empty()) {
        // Setting the datatype only names the profile; the chooseData call applies it, and is
        // skipped when the name is refused.
        if (!session.setDatatype(VZ_DT_PROFILE, o.profile) || !d.chooseData(VZ_CHOOSE_APPLY_PROFILE))
            throw HostError(session.failure("the profile cannot be used"));
    }
    // Handled before sheetCode, which would reject this kind, and before an output is opened. The
    // code is written to the datatype and the mixture's text read back from the same one.
    if (o.kind == "ink-mix") {
        if (o.inkCode.empty()) throw HostError("ink-mix needs the ink code: \"ix iy iz [im] gamma\"");
        if (!session.setDatatype(VZ_DT_INK_MIXTURE, o.inkCode)) throw HostError(session.failure("the ink code was refused"));
        std::string text = session.getDatatype(VZ_DT_INK_MIXTURE);
        if (text.empty()) throw HostError("the ink code \"" + o.inkCode + "\" names no ink mixture");
        for (char& c : text)
            if (c == '\r') c = '\n';
        std::printf("%s\n", text.c_str());
        return kPrintOk;
    }
    // Looked up before an output is opened, so an unknown kind or grid throws without creating a
    // temporary file.
    const int32_t code = sheetCode(o);
    // A given file wins over a queue, and a queue over the file stored in the settings. With none
    // of them, output stays empty and the driver's own destination applies.
    std::optional<PrintOutput> output;
    if (!o.outFile.empty()) {
        output.emplace(o.outFile);
    } else if (!o.queue.empty()) {
        // The output file is cleared along with choosing the queue, so a file name from the
        // settings does not stay in force.
        if (!session.setDatatype(VZ_DT_PRINTER_INDEX, std::to_string(queueIndex(o.queue))) ||
            !session.setDatatype(VZ_DT_OUTPUT_FILE, ""))
            throw HostError("the driver rejected the queue");
    } else if (std::string stored = session.getDatatype(VZ_DT_OUTPUT_FILE); !stored.empty()) {
        output.emplace(stored);
    }
    // If the driver refuses the name, the throw destroys output, and its destructor removes the
    // temporary file.
    if (output && !session.setDatatype(VZ_DT_OUTPUT_FILE, output->open()))
        throw HostError("the driver rejected the output file name");
    if (!d.chooseData(code)) {
        if (output) output->discard();
        throw HostError(session.failure("the " + o.kind + " sheet was not printed"));
    }
    if (output) output->commit();
    if (!o.quiet)
        std::fprintf(stderr, "%s sheet printed to %s\n", o.kind.c_str(),
                     output ? output->name().c_str() : ("queue " + o.queue).c_str());
    return kPrintOk;
}

}  // namespace riphost
