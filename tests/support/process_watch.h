// Waiting for a program started by a test to reach a point of its work, so a
// signal sent then lands there whatever the build's speed or the machine's load.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

namespace vz::test {

// Waits until riphost's temporary file beside `target` holds some rows (at most
// a minute), so that a signal then lands in the middle of printing them.
inline void waitForRows(const std::filesystem::path& target) {
    const std::string prefix = "." + target.filename().string() + ".riphost-";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), ec))
            if (entry.path().filename().string().starts_with(prefix) && entry.file_size(ec) > 200000) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Waits until process `pid` has run for `seconds` of CPU time (at most a minute,
// or until it has ended). riphost on one core takes about 0.03 s (0.15 s with
// the sanitizers) to start and load a profile, then 0.3 s (3 s) to build a table.
inline void waitForCpuTime(pid_t pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    const double tick = double(::sysconf(_SC_CLK_TCK));
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return;
        // The fields after the name in parentheses: utime and stime are the 12th and 13th.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        double used = 0;
        for (int i = 1; i <= 13 && fields >> field; ++i)
            if (i >= 12) used += std::stod(field) / tick;
        if (used >= seconds) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace vz::test
