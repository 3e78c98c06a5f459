// A folder of this benchmark program's own under the temporary folder, made on
// first use and removed with everything in it when the program exits, so no run
// leaves files behind in the folder other programs share.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vz::bench {

inline const std::filesystem::path& privateFolder() {
    // Kept on the heap and never destroyed: the removal at exit runs after the
    // program's static objects are gone.
    static const std::filesystem::path* folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vz_bench_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for the benchmark");
        const auto* made = new std::filesystem::path(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(privateFolder(), ignored);
        });
        return made;
    }();
    return *folder;
}

}  // namespace vz::bench
