/*
 * Runs a driver for the length of a session and moves settings between it and a file of the user.
 * Construction loads the library, reads the signature that names the file, initialises the driver
 * and then offers it the stored block; destruction finalises it. The settings live in the driver,
 * so each read or change goes through its block calls. Optional exports are tested before use,
 * either quietly or with a HostError naming the missing one.
 */
#include "host/host_session.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/atomic_file.h"
#include "platform/byte_io.h"
#include "platform/settings_store.h"
#include "platform/short_string.h"

namespace riphost {

namespace {

constexpr int kSignatureOffset = 516;

void requireExport(const void* fn, const char* name) {
    if (fn == nullptr) throw HostError(std::string("the driver has no ") + name);
}

// Reads at most one byte more than the limit, so an oversized file shows by its length without
// being loaded whole. A file that cannot be opened gives an empty result.
std::vector<uint8_t> readSmallFile(const std::filesystem::path& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(limit + 1);
    std::istreambuf_iterator<char> it(in), end;
    while (it != end && bytes.size() <= limit) bytes.push_back(static_cast<uint8_t>(*it++));
    return bytes;
}

}  // namespace

std::filesystem::path storedBlockPath(const std::string& signature) {
    std::filesystem::path root = vz::FileSettingsStore::defaultRoot();
    if (root.empty()) return {};  // a user without a home keeps no block
    std::string name = signature;
    // Keeps the signature usable as a single file name: "DO 24/A" becomes "DO_24_A". The cast
    // matters because isalnum is undefined for negative characters.
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '_'; }, '_');
    if (name.empty()) name = "driver";
    return root / "riphost" / (name + ".block");
}

HostSession::HostSession(const std::filesystem::path& driverPath) : library_(driverPath) {
    std::vector<uint8_t> description = printerDescription();
    signature_ = vz::readShortString(&description[kSignatureOffset], 16);

    const DriverExports& d = driver();
    if (d.setDatatype) {
        // riphost runs in a terminal: it has no application window to offer.
        uint8_t owner[VZ_SHORT_STRING_SIZE];
        vz::writeShortString(owner, sizeof owner, "0");
        d.setDatatype(23, owner);
    }
    if (d.initializePlugin) d.initializePlugin();
    // riphost reads the driver's reasons, so its messages come as one line each.
    lastError();
    // Comes last, since it needs the signature for the file name and an initialised driver to take
    // the block.
    takeStoredBlock();
}

void HostSession::takeStoredBlock() {
    const DriverExports& d = driver();
    const std::filesystem::path file = storedBlockPath(signature_);
    std::error_code ec;
    // An empty path, from a user without a home, does not exist either and ends here.
    if (!std::filesystem::exists(file, ec) || d.setData == nullptr || d.getData == nullptr) return;
    std::vector<uint8_t> stored = readSmallFile(file, VZ_DRIVER_STATE_SIZE);
    std::string problem;
    // With a null pointer getData only reports the size. The length is compared first, so a block
    // of the wrong size is never offered to the driver.
    if (stored.size() != std::size_t(d.getData(nullptr)))
        problem = std::to_string(stored.size()) + " bytes instead of " + std::to_string(d.getData(nullptr));
    else if (!offerSettingsBlock(stored))
        problem = "not a settings block of this driver";
    if (problem.empty()) return;
    // A damaged copy is kept for a look, never silently replaced by the defaults.
    std::filesystem::path aside = file;
    aside += ".damaged";
    // The outcome in ec picks the wording below. The problem is only recorded, and the session
    // goes on.
    std::filesystem::rename(file, aside, ec);
    storedBlockProblem_ = "the stored settings " + file.string() + " are damaged (" + problem + "); " +
                          (ec ? "they are ignored" : "moved to " + aside.string()) + ", the driver's settings are used";
}

std::string HostSession::lastError() const {
    if (driver().lastError == nullptr) return {};
    const char* text = driver().lastError();
    return text != nullptr ? std::string(text) : std::string();
}

// Adds the driver's reason when it has one, otherwise returns the text alone.
std::string HostSession::failure(const std::string& what) const {
    std::string why = lastError();
    return why.empty() ? what : what + ": " + why;
}

HostSession::~HostSession() {
    const DriverExports& d = driver();
    if (d.setDatatype) {
        uint8_t owner[VZ_SHORT_STRING_SIZE];
        vz::writeShortString(owner, sizeof owner, "0");
        d.setDatatype(23, owner);
    }
    // The library member is destroyed after this body, so the driver's functions can still be
    // called here.
    if (d.finalizePlugin) d.finalizePlugin();
}

std::vector<uint8_t> HostSession::printerDescription() const {
    std::vector<uint8_t> record(VZ_PRINTER_DESCRIPTION_SIZE, 0);
    driver().queryPrinter(record.data());
    return record;
}

std::string HostSession::getDatatype(int32_t code) const {
    requireExport(reinterpret_cast<const void*>(driver().getDatatype), "Get_Plugin_Datatype");
    // Zeroed so that a driver which writes nothing yields an empty string.
    uint8_t value[VZ_SHORT_STRING_SIZE] = {};
    driver().getDatatype(code, value);
    return vz::fromShortString(value);
}

bool HostSession::setDatatype(int32_t code, const std::string& text) {
    requireExport(reinterpret_cast<const void*>(driver().setDatatype), "Set_Plugin_Datatype");
    // The length of a short string is held in one byte, so 255 is the most it can express.
    if (text.size() > 255) throw HostError("value too long (at most 255 characters)");
    uint8_t value[VZ_SHORT_STRING_SIZE];
    vz::writeShortString(value, sizeof value, text);
    return driver().setDatatype(code, value);
}

std::vector<uint8_t> HostSession::settingsBlock() const {
    requireExport(reinterpret_cast<const void*>(driver().getData), "Get_Plugin_Data");
    // The block is fetched in two calls, size first and then contents; the size is bounded to 1
    // MiB before it is used for an allocation.
    int32_t size = driver().getData(nullptr);
    if (size <= 0 || size > (1 << 20)) throw HostError("the driver reports an impossible settings block size");
    std::vector<uint8_t> block(static_cast<std::size_t>(size));
    driver().getData(block.data());
    return block;
}

// Acceptance is judged by reading the block back: true means the driver now reports the same
// bytes. A shorter block is compared with the start of the driver's, and the size test keeps the
// comparison inside it.
bool HostSession::offerSettingsBlock(const std::vector<uint8_t>& block) {
    requireExport(reinterpret_cast<const void*>(driver().setData), "Set_Plugin_Data");
    driver().setData(block.data(), static_cast<int32_t>(block.size()));
    std::vector<uint8_t> now = settingsBlock();
    return block.size() <= now.size() && std::equal(block.begin(), block.end(), now.begin());
}

void HostSession::setBlockInt32(int offset, int32_t value) {
    std::vector<uint8_t> block = settingsBlock();
    // The sign is tested before the cast, which would turn a negative offset into a huge one. In a
    // block of 100 bytes, 96 is the last offset that fits.
    if (offset < 0 || std::size_t(offset) + 4 > block.size()) throw HostError("settings field out of the block");
    vz::writeI32(&block[std::size_t(offset)], value);
    // The whole block goes back with four bytes changed; unlike offerSettingsBlock, this does not
    // check that the driver took it.
    driver().setData(block.data(), static_cast<int32_t>(block.size()));
}

const uint8_t* HostSession::jobStatus() {
    requireExport(reinterpret_cast<const void*>(driver().getSettings), "Get_Plugin_Settings");
    std::vector<uint8_t> copy(VZ_JOB_STATUS_SIZE);
    // The local copy only serves the call. What the caller gets is the pointer the driver
    // returned, which it must not free.
    const void* own = driver().getSettings(copy.data());
    if (own == nullptr) throw HostError("the driver gives no job status");
    return static_cast<const uint8_t*>(own);
}

void HostSession::keepSettingsBlock() {
    std::filesystem::path file = storedBlockPath(signature_);
    if (file.empty()) throw HostError("cannot keep the driver settings: the user has no home folder");
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    try {
        // Mode 0600 leaves the file to its owner. Only file errors are reworded below; a HostError
        // from settingsBlock passes through as it is.
        vz::writeFileAtomically(file, settingsBlock(), 0600);
    } catch (const vz::FileError& e) {
        throw HostError(std::string("cannot keep the driver settings: ") + e.what());
    }
}

}  // namespace riphost
