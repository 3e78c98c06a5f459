// The settings store's key files: any file reads without harm, and a write keeps
// every complete value before it while replacing the one it names.
#include <vector>

#include "fuzz_support.h"
#include "platform/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static vz::FileSettingsStore store(vz::fuzz::scratch() / "config");
    constexpr std::string_view key = "\\software\\Kestrawyn\\Fuzz";
    std::filesystem::path file = store.keyFile(key);
    std::filesystem::create_directories(file.parent_path());
    vz::fuzz::writeFile(file, {data, size});

    // The names the seeds use, in another case, and none.
    for (std::string_view name : {"Vezezu_DO", "vezezu_do", "Text", ""}) {
        store.readBinary(key, name);
        store.readString(key, name);
    }
    // A value as long as the input's first byte says (0 included), from its tail.
    std::size_t length = size == 0 ? 0 : std::min<std::size_t>(data[0], size - 1);
    std::span<const uint8_t> value(data + size - length, length);
    auto before = store.readString(key, "Text");
    store.writeBinary(key, "Fuzz", value);
    auto back = store.readBinary(key, "Fuzz");
    VZ_FUZZ_CHECK(back && std::equal(back->begin(), back->end(), value.begin(), value.end()));
    // Other values survive the rewrite.
    VZ_FUZZ_CHECK(store.readString(key, "Text") == before);
    store.writeString(key, "Text", "");
    VZ_FUZZ_CHECK(store.readString(key, "Text") == std::string());
    return 0;
}
