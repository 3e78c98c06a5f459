// riphost: loads the Vezezu DO driver and drives it from the command line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>

#include "host/blackgen_command.h"
#include "host/data_type_names.h"
#include "host/gma_data_command.h"
#include "host/host_session.h"
#include "host/paths_command.h"
#include "host/print_command.h"
#include "host/print_output.h"
#include "host/profiles_command.h"
#include "host/settings_command.h"
#include "host/sheet_command.h"
#include "host/softproof_command.h"
#include "host/stream_preview.h"
#include "host/svg_contours.h"
#include "platform/atomic_file.h"
#include "platform/byte_io.h"
#include "platform/cache_files.h"
#include "platform/folders.h"
#include "platform/spooler.h"
#include "platform/short_string.h"

namespace {

using riphost::HostError;
using riphost::HostSession;

// Text as a JSON string.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    // The bytes are taken as unsigned char: with a signed char, the bytes of a UTF-8 sequence
    // (0x80 and up) would be negative, pass the test for control characters below and be escaped
    // wrongly.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            // Backslash, u, four hex digits and the terminating zero take 7 bytes, and c is below
            // 0x20 here, so the text is never cut.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Prints the driver's description by reading its fields at fixed byte offsets. The fields follow
// one another without gaps: texts of 256, 256, 16 and 16 bytes start at 4, 260, 516 and 532, two
// 16-bit numbers at 548 and 550, two doubles at 552 and 560, and three 32-bit numbers at 568, 572
// and 576. The block must therefore hold at least 580 bytes, and a change to one field's size
// moves all the offsets after it, in both output forms below.
void printInfo(const HostSession& session, bool json) {
    std::vector<uint8_t> d = session.printerDescription();
    double width = vz::readF64(&d[552]);
    double length = vz::readF64(&d[560]);
    // A media length of exactly 0 stands for roll media. The JSON form keeps the 0 in
    // mediaLengthMm and adds the "roll" flag, while the text form prints the word "roll" in place
    // of a length.
    if (json) {
        // The strings made by jsonString are temporaries that live until printf returns, so their
        // c_str() pointers stay valid for the whole call.
        std::printf("{\"name\": %s, \"description\": %s, \"signature\": %s, \"settingsBlockSize\": %d, "
                    "\"profileFamily\": %s, \"mediaWidthMm\": %g, \"mediaLengthMm\": %g, \"roll\": %s, "
                    "\"resolutionX\": %d, \"resolutionY\": %d, \"interface\": [%d, %d, %d]}\n",
                    jsonString(vz::readShortString(&d[4], 256)).c_str(),
                    jsonString(vz::readShortString(&d[260], 256)).c_str(),
                    jsonString(vz::readShortString(&d[516], 16)).c_str(), vz::readI32(&d[576]),
                    jsonString(vz::readShortString(&d[532], 16)).c_str(), width, length,
                    length == 0.0 ? "true" : "false", vz::readI32(&d[568]), vz::readI32(&d[572]), vz::readI32(&d[0]),
                    vz::readI16(&d[548]), vz::readI16(&d[550]));
        return;
    }
    std::printf("Name:            %s\n", vz::readShortString(&d[4], 256).c_str());
    std::printf("Description:     %s\n", vz::readShortString(&d[260], 256).c_str());
    std::printf("Settings block:  %s, %d bytes\n", vz::readShortString(&d[516], 16).c_str(), vz::readI32(&d[576]));
    std::printf("Profile family:  %s\n", vz::readShortString(&d[532], 16).c_str());
    std::printf("Media width:     %g mm\n", width);
    // std::to_string writes six decimals, so a length of 1000 is shown as "1000.000000 mm", unlike
    // the width above, which %g prints as "1000".
    std::printf("Media length:    %s\n", length == 0.0 ? "roll" : (std::to_string(length) + " mm").c_str());
    std::printf("Resolution:      %d x %d dpi\n", vz::readI32(&d[568]), vz::readI32(&d[572]));
    std::printf("Interface:       %d (%d, %d)\n", vz::readI32(&d[0]), vz::readI16(&d[548]), vz::readI16(&d[550]));
}

// Turns the user's number or name for a data type into its code for `get` and `set`. An unknown
// one ends the command with the list of accepted types under the error line, so callers need no
// check of their own.
int32_t requireCode(const std::string& text) {
    std::optional<int32_t> code = riphost::dataTypeCode(text);
    if (!code) throw HostError("unknown data type \"" + text + "\"\n" + riphost::dataTypeHelp());
    return *code;
}

// Reads a whole file for `block load` and checks only its size, from 1 to VZ_DRIVER_STATE_SIZE
// bytes. Whether the content is a block the driver accepts is decided later, by
// offerSettingsBlock.
std::vector<uint8_t> readBlockFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw HostError("cannot read " + file);
    // istreambuf_iterator hands over the raw bytes without skipping white space. The extra
    // parentheses around the first argument are needed: without them the line would declare a
    // function instead of a vector.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes.size() > VZ_DRIVER_STATE_SIZE)
        throw HostError(file + " is not a settings block (" + std::to_string(bytes.size()) + " bytes, at most " +
                        std::to_string(VZ_DRIVER_STATE_SIZE) + ")");
    return bytes;
}

// `block save` replaces a regular file or makes a new one; a device, a FIFO or a
// link is never replaced by a file.
void requireBlockTarget(const std::string& file) {
    std::error_code ec;
    // symlink_status looks at the link itself; status would follow it, and a link to a regular
    // file would then pass the checks below. The error_code form reports a missing file in the
    // result instead of throwing.
    std::filesystem::file_status status = std::filesystem::symlink_status(file, ec);
    // A new file passes here. So does a path whose status cannot be determined, because exists()
    // is false for that too; such a path is left for the write itself to deal with.
    if (!std::filesystem::exists(status)) return;
    if (std::filesystem::is_symlink(status)) throw HostError(file + " is a symbolic link; nothing was written (give the file it points to)");
    if (!std::filesystem::is_regular_file(status)) throw HostError(file + " is not a regular file; nothing was written");
}

// Lists the queues with their positions, counted from 0, and marks the default one. The default is
// fetched separately and matched by device name, so when the spooler gives none, the list is
// printed with no queue marked.
void listQueues(bool json) {
    vz::CupsSpooler spooler;
    std::vector<vz::PrinterEntry> list = spooler.printers();
    std::optional<vz::PrinterEntry> fallback = spooler.printerAt(-1);
    if (json) {
        std::printf("[");
        // The separator goes before every entry but the first, so an empty list gives a valid
        // "[]"; the "no print queues" text belongs to the plain form alone.
        for (std::size_t i = 0; i < list.size(); ++i)
            std::printf("%s{\"index\": %zu, \"name\": %s, \"default\": %s}", i ? ", " : "", i,
                        jsonString(list[i].deviceName).c_str(),
                        fallback && fallback->deviceName == list[i].deviceName ? "true" : "false");
        std::printf("]\n");
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i)
        std::printf("%zu  %s%s\n", i, list[i].deviceName.c_str(),
                    fallback && fallback->deviceName == list[i].deviceName ? "  (default)" : "");
    if (list.empty()) std::printf("no print queues\n");
}

// Reads the print file twice. The first pass only collects the cut moves, because StreamPreview
// wants all of them when it is constructed, before it is given any of the stream; the second pass
// draws. The input must therefore be a file that can be opened again from its start, not a pipe. A
// stream that cannot be read fails in the first pass, before the preview object exists.
int previewStream(const std::string& streamFile, const std::string& pngFile, const riphost::PreviewOptions& options) {
    using namespace riphost;
    std::ifstream first(streamFile, std::ios::binary);
    if (!first) throw HostError("cannot read " + streamFile);
    CutCollector cuts;
    readDeviceStream(first, cuts);
    // A fresh stream starts again at the first byte; the first one has already been read through.
    std::ifstream second(streamFile, std::ios::binary);
    // The moves are handed over rather than copied, so `cuts` must not be used after this line.
    StreamPreview preview(pngFile, options, std::move(cuts.moves));
    StreamSummary s = readDeviceStream(second, preview);
    // finish() comes after the whole stream has been read and before the picture's size is
    // reported. A stream without a footer is still drawn and the command still returns 0; only the
    // summary line tells that the job did not end.
    preview.finish();
    std::printf("%s: %d x %d dots at %d dpi, %d planes, %d passes, %lld rows, %lld cut moves, %s\n",
                streamFile.c_str(), s.geometry.rasterWidth - 2, s.geometry.rasterHeight - 2, s.geometry.resolution,
                s.geometry.planes, s.geometry.passes, static_cast<long long>(s.rows),
                static_cast<long long>(s.cutMoves), s.footer ? "complete" : "no footer (the job did not end)");
    std::printf("preview %s: %d x %d pixels\n", pngFile.c_str(), preview.pictureWidth(), preview.pictureHeight());
    return 0;
}

}  // namespace

// Declares the commands, parses the arguments, then runs the one command that was given. Commands
// and checks that need no driver come first, so they work, or fail, without loading it; the rest
// share one HostSession. Exit codes: 0 for success, 2 for arguments that do not parse, 1 for an
// exception while running; the run functions return their own code.
int main(int argc, char** argv) {
    CLI::App app{"riphost - raster image processing host for the Vezezu DO driver"};
    // Exactly one command must be given. The tests after parsing rely on this: at most one of them
    // matches, so their order matters only for what happens before the session is opened.
    app.require_subcommand(1);
    app.set_version_flag("--version", "riphost " VZ_VERSION);
    bool quiet = false;
    app.add_flag("-q,--quiet", quiet, "no progress bar, no summary: only warnings and errors");
    // The options above may also follow the command ("riphost print x --quiet").
    app.fallthrough();
    // The default must be in the variable before the option is added, because capture_default_str
    // copies the value at that moment into the help text.
    std::string driverPath = riphost::defaultDriverPath().string();
    app.add_option("--driver", driverPath, "driver library to load")->capture_default_str();
    bool noGui = false;
    app.add_flag("--no-gui", noGui, "no windows: questions take their safe answer, texts go to standard error");

    bool json = false;
    // A subcommand inherits the fallthrough setting when it is created, so commands must be added
    // after the call above; one added earlier would not accept --quiet or --driver behind its
    // name.
    CLI::App* info = app.add_subcommand("info", "print the printer description");
    info->add_flag("--json", json, "as one JSON object");
    // CLI11 keeps references to the variables its options fill, so these and the option structures
    // below must stay alive until parsing is done.
    std::string getCode, setCode, setValue;
    CLI::App* get = app.add_subcommand("get", "print one data type of the settings");
    get->add_option("CODE", getCode, "data type, by number or name")->required();
    get->footer(riphost::dataTypeHelp());
    CLI::App* set = app.add_subcommand("set", "change one data type of the settings; it lasts to the next run "
                                              "(a profile is applied whole: ink set, resolution, ink limit, mapping)");
    set->add_option("CODE", setCode, "data type, by number or name")->required();
    set->add_option("VALUE", setValue, "new value")->required();
    set->footer(riphost::dataTypeHelp());
    CLI::App* block = app.add_subcommand("block", "exchange the settings block with a file");
    block->require_subcommand(1);
    std::string saveFile, loadFile;
    CLI::App* blockSave = block->add_subcommand("save", "write the driver's settings block to FILE");
    blockSave->add_option("FILE", saveFile)->required();
    CLI::App* blockLoad = block->add_subcommand("load", "hand the settings block in FILE to the driver");
    blockLoad->add_option("FILE", loadFile)->required();

    std::string streamFile, pngFile;
    riphost::PreviewOptions previewOptions;
    CLI::App* preview = app.add_subcommand("preview", "draw what a print file will print");
    preview->add_option("FILE", streamFile, "print file (.prn)")->required();
    preview->add_option("-o,--output", pngFile, "PNG picture to write")->required();
    preview->add_option("--width", previewOptions.width, "picture width in pixels")->capture_default_str()->check(CLI::Range(1, 100000));
    preview->add_option("--bits", previewOptions.bitsPerDot, "bits per dot of the job (2 for variable dots)")->capture_default_str()->check(CLI::IsMember({1, 2}));
    preview->add_option("--ink-set", previewOptions.inkSet, "ink set of the job (default: by plane count)");

    riphost::PrintOptions print;
    // These options are kept as text and parsed after app.parse, so a bad value gets its own
    // message with an example and exit code 1, not CLI11's parse error and 2. A text left empty
    // leaves the matching field of `print` as it is.
    std::string widthText, heightText, dpiText, inkSetText, screenText, dotText;
    CLI::App* printCommand = app.add_subcommand("print", "print a PNG, TIFF or JPEG picture");
    printCommand->add_option("IMAGE", print.image, "picture to print (- for standard input)")->required();
    printCommand->add_option("--width", widthText, "print width: 1320mm, 132cm, 52in (a plain number is mm)");
    printCommand->add_option("--height", heightText, "print height (without --width/--height: the picture's resolution)");
    printCommand->add_option("--profile", print.profile,
                             "profile file, or a name in the profile folders (\".icc\" may be left out); "
                             "without it the closest profile for the settings");
    printCommand->add_option("--ink-set", inkSetText, "CMYK, CMYK_OrGr, CMYK_LCLM, CMYK_OrGr_LCLM, CMYK_LCLM_MCMM or 0..5");
    printCommand->add_option("--dpi", dpiText, "resolution: 720 or 720x360");
    printCommand->add_option("--passes", print.passes, "print passes")->check(CLI::Range(1, 64));
    printCommand->add_option("--screen", screenText, "diffusion, ordered, finedither, clustered, custom, multi or a mode number");
    printCommand->add_option("--dot", dotText, "dot style N, K4, K5, V1, V2, V3");
    auto* outOption = printCommand->add_option("--out", print.outFile, "write the print stream to this file (- for standard output)");
    // A job goes either to a file or to a queue: giving both options is refused while parsing. In
    // the same way, --cut-layer and --cut-offset below are refused without --cut.
    printCommand->add_option("--queue", print.queue, "send to this print queue (name or position)")->excludes(outOption);
    auto* cutOption = printCommand->add_option("--cut", print.cutFile, "SVG file of contours to cut after printing");
    printCommand->add_option("--cut-layer", print.cutLayer, "cut only this layer or group (id or label) or stroke colour")->needs(cutOption);
    std::string cutOffsetText;
    printCommand->add_option("--cut-offset", cutOffsetText, "shift the cuts by X,Y on the media: 2mm,-1.5mm")->needs(cutOption);
    // The word is replaced by its VZ_INTENT value before it is stored, and a word that is not in
    // the map is a parse error.
    printCommand->add_option("--intent", print.intent, "rendering intent: perceptual, saturation, relative or absolute")
        ->transform(CLI::CheckedTransformer(std::map<std::string, int32_t>{{"perceptual", VZ_INTENT_PERCEPTUAL},
            {"saturation", VZ_INTENT_SATURATION}, {"relative", VZ_INTENT_RELATIVE}, {"absolute", VZ_INTENT_ABSOLUTE}}));
    printCommand->add_option("--input-profile", print.inputProfile,
                             "ICC profile of the picture's colours (in place of its tag), or none: the numbers as they are");
    printCommand->add_flag("--raw-inks", print.rawInks, "print a CMYK picture's amounts as exact inks (charts, separated art)");
    printCommand->add_flag("--force", print.force, "write the settings' output file even over a file that is not a print stream");
    // The option counts in MiB and the budget in bytes: the default is shifted down by 20 bits
    // here and the result shifted up again before printing, so 64 becomes 67108864 bytes. The
    // range ends at 1048576 MiB, which is 1 TiB and needs a 64-bit size_t.
    std::size_t memoryMiB = riphost::kDefaultMemoryBudget >> 20;
    printCommand->add_option("--memory", memoryMiB, "MiB that reading the picture may hold at once")->capture_default_str()->check(CLI::Range(4, 1 << 20));
    riphost::SheetOptions sheet;
    CLI::App* sheetCommand = app.add_subcommand("sheet", "print a test page or profile sheet: profile, ramps, patches, combinations, test-page; ink-mix computes an ink mixture");
    sheetCommand->add_option("KIND", sheet.kind, "profile|ramps|patches|combinations|test-page|ink-mix")->required();
    // CODE is a single argument, so the numbers of an ink mixture have to be quoted together on
    // the command line.
    sheetCommand->add_option("CODE", sheet.inkCode, "ink-mix: \"ix iy iz [im] gamma\"");
    sheetCommand->add_option("--grid", sheet.grid, "patches: 5 (5x5x5), 6 (6x6x6) or 4 (128 patches)")->capture_default_str();
    sheetCommand->add_option("--profile", sheet.profile, "profile applied whole for this sheet");
    auto* sheetOut = sheetCommand->add_option("--out", sheet.outFile, "write the print stream to this file");
    sheetCommand->add_option("--queue", sheet.queue, "send to this print queue (name or position)")->excludes(sheetOut);
    CLI::App* flushCache = app.add_subcommand("flush-cache", "delete the cached colour lookup tables");
    std::string spoolFile;
    CLI::App* spool = app.add_subcommand("spool", "send a stored print file unchanged to the settings' print queue");
    spool->add_option("FILE", spoolFile, "print file (.prn)")->required()->check(CLI::ExistingFile);
    // This flag belongs to `spool` alone; `print` has its own --force, kept in its options, with a
    // different meaning.
    bool force = false;
    spool->add_flag("--force", force, "send it even when it does not start as a print stream");
    CLI::App* settings = app.add_subcommand("settings", "open the driver's printer settings dialog; OK keeps its settings");
    CLI::App* queues = app.add_subcommand("queues", "list the print queues in the system's order");
    queues->add_flag("--json", json, "as one JSON array");
    riphost::ProfilesOptions profilesOptions;
    CLI::App* profiles = app.add_subcommand("profiles", "choose the profile in the driver's profile manager; it is applied whole");
    profiles->add_option("--web-update", profilesOptions.webUpdate, "store the address of the profile download page (no window)");
    profiles->add_option("--upload-sender", profilesOptions.uploadSender, "store the upload mail's sender: '\"Name\" <address>' (no window)");
    profiles->add_option("--upload-address", profilesOptions.uploadAddress, "store the address profile sheets are mailed to (no window)");
    CLI::App* blackgen = app.add_subcommand("blackgen", "open the black generation editor; Accept keeps its settings");
    CLI::App* paths = app.add_subcommand("paths", "open the paths dialog, which stores the folder settings");
    riphost::SoftProofOptions softProof;
    CLI::App* softProofCommand = riphost::addSoftProofCommand(app, softProof);
    riphost::GmaDataOptions gmaData;
    CLI::App* gmaDataCommand = riphost::addGmaDataCommand(app, gmaData);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version also arrive here as exceptions. app.exit prints what belongs to
        // each and returns 0 for those two; CLI11's various error codes are folded into 2, so that
        // a script can tell a wrong command line from a failed run.
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    try {
        // A command converts to true when it was given on the command line. The commands that
        // return from here down to the storing form of `profiles` never open a session, so they
        // work without a usable driver library.
        if (*preview) return previewStream(streamFile, pngFile, previewOptions);
        if (*flushCache) {
            int count = vz::flushLookupTableCache(vz::Folders::fromSystem().cacheFolder);
            std::printf("%d cached LUT files where deleted.\n", count);
            return 0;
        }
        if (*queues) {
            listQueues(json);
            return 0;
        }
        // With one of the storing options the addresses are saved and the command ends here, which
        // is why those options open no window; plain `profiles` goes on to the session below.
        if (*profiles && profilesOptions.storesSettings()) return riphost::storeProfileServiceSettings(profilesOptions), 0;
        // The target is checked before the driver is loaded, so a refused name costs nothing; the
        // block itself is written at the end of the chain below.
        if (*blockSave) requireBlockTarget(saveFile);
        if (*spool && !force && !riphost::looksLikePrintStream(spoolFile))
            throw HostError(spoolFile + " does not start as a print stream; give --force to send it anyway");
        if (*printCommand) {
            // Returns the length in millimetres or throws, so the result is never empty; `what`
            // only names the option in the message.
            auto length = [](const std::string& text, const char* what) {
                std::optional<double> mm = riphost::parseLengthMm(text);
                if (!mm) throw HostError(std::string("bad ") + what + " \"" + text + "\" (try 1320mm or 52in)");
                return mm;
            };
            print.memoryBudget = memoryMiB << 20;
            if (!widthText.empty()) print.widthMm = length(widthText, "width");
            if (!heightText.empty()) print.heightMm = length(heightText, "height");
            if (!dpiText.empty()) {
                // The numbers go into locals first, and both axes are stored together once the
                // whole text has been accepted.
                int32_t x = 0, y = 0;
                if (!riphost::parseResolution(dpiText, x, y)) throw HostError("bad resolution \"" + dpiText + "\" (try 720 or 720x360)");
                print.dpiX = x, print.dpiY = y;
            }
            // The assignment inside the test stores the parsed value and checks it at once. The
            // emptiness test must come first: without it, an option that was not given would be
            // parsed and rejected. The screen and dot style lines work the same way.
            if (!inkSetText.empty() && !(print.inkSet = riphost::parseInkSet(inkSetText)))
                throw HostError("unknown ink set \"" + inkSetText + "\"");
            if (!screenText.empty() && !(print.screenMode = riphost::parseScreenMode(screenText)))
                throw HostError("unknown screen \"" + screenText + "\"");
            if (!dotText.empty() && !(print.dotStyle = riphost::parseDotStyle(dotText)))
                throw HostError("unknown dot style \"" + dotText + "\"");
            if (!cutOffsetText.empty()) {
                std::optional<riphost::Point> offset = riphost::parseCutOffset(cutOffsetText);
                if (!offset) throw HostError("bad cut offset \"" + cutOffsetText + "\" (try 2mm,-1.5mm)");
                print.cutOffsetXmm = offset->x, print.cutOffsetYmm = offset->y;
            }
        }
        print.quiet = quiet;
        // The variable has to be set before the session is created, so that a driver loaded into
        // this process finds it. The last argument replaces a value already in the environment;
        // without --no-gui an inherited value stays in force.
        if (noGui) ::setenv("VEZEZU_DO_HEADLESS", "1", 1);
        // Opened inside the try block, so a driver that cannot be loaded is reported like any
        // other failure, and the session is closed on every way out, by return or by exception.
        HostSession session(driverPath);
        // A problem with the stored settings is only a warning: the command still runs. It is
        // printed even with --quiet, which silences the progress bar and the summary but not
        // warnings.
        if (!session.storedBlockProblem().empty())
            std::fprintf(stderr, "riphost: warning: %s\n", session.storedBlockProblem().c_str());
        if (*printCommand) return riphost::runPrint(session, print);
        if (*blackgen) return riphost::runBlackGeneration(session, quiet);
        if (*paths) return riphost::runPaths(session, quiet);
        // The comma expression copies the quiet flag into the options before the call; softProof
        // and sheet get theirs in the same way just ahead of their own calls.
        if (*profiles) return profilesOptions.quiet = quiet, riphost::runProfiles(session, profilesOptions);
        if (*settings) return riphost::runSettings(session, quiet);
        softProof.quiet = quiet;
        if (*softProofCommand) return riphost::runSoftProof(session, softProof);
        if (*gmaDataCommand) return riphost::runGmaData(session, gmaData);
        sheet.quiet = quiet;
        if (*sheetCommand) return riphost::runSheet(session, sheet);
        if (*spool) {
            // This entry point can be null in a loaded driver, so it is tested before the call.
            if (session.driver().spoolPrintJob == nullptr) throw HostError("the driver cannot spool print files");
            // Only a return value of 1 counts as sent; anything else is a failure, whose text
            // comes from the session.
            if (session.driver().spoolPrintJob(spoolFile.c_str()) != 1)
                throw HostError(session.failure("the print file was not sent"));
            if (!quiet) std::fprintf(stderr, "%s sent\n", spoolFile.c_str());
            return 0;
        }
        if (*info) {
            printInfo(session, json);
        } else if (*get) {
            std::printf("%s\n", session.getDatatype(requireCode(getCode)).c_str());
        } else if (*set) {
            // The order protects the stored settings: the value is set, a profile is applied, and
            // only then is the block kept. Each failure throws before keepSettingsBlock, so a
            // rejected value or an unusable profile is not carried over to the next run.
            int32_t code = requireCode(setCode);
            if (!session.setDatatype(code, setValue))
                throw HostError("the driver rejected \"" + setValue + "\" for data type " + setCode);
            // Choosing a profile takes its settings with it, as a host's profile choice does.
            if (code == VZ_DT_PROFILE && !setValue.empty()) {
                // The null test must stand first, since the second half calls through the pointer.
                // An empty profile value skips this whole step and is simply kept.
                if (session.driver().chooseData == nullptr || !session.driver().chooseData(VZ_CHOOSE_APPLY_PROFILE))
                    throw HostError(session.failure("the profile cannot be used") + "; the settings are unchanged");
                if (!quiet)
                    std::fprintf(stderr, "profile %s: %s x %s dpi\n", session.getDatatype(VZ_DT_PROFILE).c_str(),
                                 session.getDatatype(VZ_DT_RESOLUTION_X).c_str(),
                                 session.getDatatype(VZ_DT_RESOLUTION_Y).c_str());
            }
            session.keepSettingsBlock();
        } else if (*blockSave) {
            // The bytes go out exactly as the session gives them, without a header, which is the
            // form `block load` reads back.
            vz::writeFileAtomically(saveFile, session.settingsBlock());
        } else if (*blockLoad) {
            // The size was checked while reading; here the driver judges the content. A refusal
            // throws before the block is kept.
            if (!session.offerSettingsBlock(readBlockFile(loadFile)))
                throw HostError(loadFile + " is not a settings block of this driver; the settings are unchanged");
            session.keepSettingsBlock();
            // A loaded block can bring an output file with it, and later prints would then go to
            // that file instead of a queue, so the user is told. The note goes to standard error,
            // leaving standard output to results.
            if (std::string out = session.getDatatype(VZ_DT_OUTPUT_FILE); !out.empty() && !quiet)
                std::fprintf(stderr, "riphost: the loaded settings print to the file %s\n", out.c_str());
        }
    } catch (const HostError& e) {
        std::fprintf(stderr, "riphost: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        // Takes what is not a HostError, such as std::bad_alloc or a filesystem error, and ends
        // with the same one-line form and exit code instead of terminating the program.
        std::fprintf(stderr, "riphost: %s\n", e.what());
        return 1;
    }
    // Reached by `info`, `get`, `set` and the two `block` commands; the others have already
    // returned.
    return 0;
}
