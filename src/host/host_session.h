// One run of the host with a loaded driver: owner window, initialisation, the
// host's own stored copy of the settings block handed back at every start, and
// the orderly goodbye (owner "0", finalisation) before the library is released.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/driver_library.h"

namespace riphost {

// Where riphost keeps its copy of the driver's settings block between runs:
// $XDG_CONFIG_HOME/riphost/<signature>.block (default ~/.config).
std::filesystem::path storedBlockPath(const std::string& signature);

class HostSession {
public:
    explicit HostSession(const std::filesystem::path& driverPath);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    const DriverExports& driver() const { return library_.exports(); }
    // The reason the driver gave for its last failed call, "" when it gave none.
    std::string lastError() const;
    // `what` followed by ": " and the driver's reason when it gave one.
    std::string failure(const std::string& what) const;
    // What went wrong with riphost's stored copy of the settings block at the
    // start (the file was moved aside), empty when nothing did.
    const std::string& storedBlockProblem() const { return storedBlockProblem_; }

    // The printer description of Query_Printer (580 bytes).
    std::vector<uint8_t> printerDescription() const;
    std::string signature() const { return signature_; }

    // Short-string data types; `set` returns the driver's answer.
    std::string getDatatype(int32_t code) const;
    bool setDatatype(int32_t code, const std::string& value);

    std::vector<uint8_t> settingsBlock() const;
    // Hands `block` to the driver; true when the driver took it (its block then
    // starts with these bytes).
    bool offerSettingsBlock(const std::vector<uint8_t>& block);
    // Fetches the driver's block and stores it as the host's copy.
    void keepSettingsBlock();
    // Changes one 32-bit field of the driver's block for this run.
    void setBlockInt32(int offset, int32_t value);
    // The driver's own job status record, refreshed from the settings now; read it
    // during the job without asking again (asking resets its progress).
    const uint8_t* jobStatus();

private:
    void takeStoredBlock();

    DriverLibrary library_;
    std::string signature_;
    std::string storedBlockProblem_;
};

}  // namespace riphost
