// Where a device stream goes: the document of a print queue or an output file,
// behind one small interface the engine writes to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/spooler.h"
#include "platform/user_interaction.h"

namespace vz {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Takes `bytes`; `accepted` is how many arrived. False on a failure.
    virtual bool write(std::span<const uint8_t> bytes, std::size_t& accepted) = 0;
    // Delivers what is still buffered and ends the document; false when any of it failed.
    virtual bool finish() = 0;
};

// A started raw document: to `outputFile` when it is not empty (no queue needed),
// else to the queue at `printerIndex` of the spooler's list (-1 the default).
// Null when it cannot be opened or started; when the document cannot be started
// the person is shown the print system's error code.
std::unique_ptr<ByteSink> openSpoolOutput(Spooler& spooler, UserInteraction& interaction, int32_t printerIndex,
                                          std::string_view documentName, std::string_view outputFile);

}  // namespace vz
