// riphost gma-data: the driver's gamut comparison chart of a profile (type 1)
// or the soft proof of a picture (type 2) as Get_GMA_Data gives them, as PNG.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "host/host_session.h"

namespace riphost {

struct GmaDataOptions {
    int32_t type = 1;
    std::string output;
    std::string image;    // the picture of the soft proof (type 2)
    std::string profile;  // empty: the settings' profile (else the closest one)
    std::optional<int32_t> intent;
    int32_t width = 0;    // 0: 400 for the chart, the stored width for the proof
    int32_t height = 0;
};

// The command line of "riphost gma-data"; its options fill `options`.
CLI::App* addGmaDataCommand(CLI::App& app, GmaDataOptions& options);
int runGmaData(HostSession& session, const GmaDataOptions& options);

}  // namespace riphost
