// The current user's settings store: keys such as "\software\Kestrawyn" holding
// named binary and string values, created on demand. Every write replaces the
// key's file atomically, so a crash or a full disk keeps the old value.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"

namespace vz {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Absent or unreadable key, absent value, or a value of the other kind: nullopt.
    virtual std::optional<std::vector<uint8_t>> readBinary(std::string_view key, std::string_view name) = 0;
    virtual std::optional<std::string> readString(std::string_view key, std::string_view name) = 0;
    // Throw FileError when the store cannot be written; the stored value is then unchanged.
    virtual void writeBinary(std::string_view key, std::string_view name, std::span<const uint8_t> data) = 0;
    virtual void writeString(std::string_view key, std::string_view name, std::string_view text) = 0;
    // The names of the key's values in the order they were first written; none for
    // an absent or unreadable key.
    virtual std::vector<std::string> valueNames(std::string_view key) = 0;
    // Removes the value; false when there was none. Throws FileError when the
    // store cannot be written.
    virtual bool deleteValue(std::string_view key, std::string_view name) = 0;
};

// $HOME when it is an absolute path, else the home folder of the user's account
// (from the user database); empty when the user has neither.
std::filesystem::path userHomeFolder();

// One file per key under a root folder: key "\software\A\B" is the file
// <root>/A/B/key.reg. Key and value names compare without regard to case.
class FileSettingsStore final : public SettingsStore {
public:
    explicit FileSettingsStore(std::filesystem::path root);
    // $XDG_CONFIG_HOME, else $HOME/.config, else the user's home folder from the
    // user database + "/.config" (relative folders count as unset). Empty when the
    // user has none: a store on an empty root reads nothing and refuses writes.
    static std::filesystem::path defaultRoot();

    std::optional<std::vector<uint8_t>> readBinary(std::string_view key, std::string_view name) override;
    std::optional<std::string> readString(std::string_view key, std::string_view name) override;
    void writeBinary(std::string_view key, std::string_view name, std::span<const uint8_t> data) override;
    void writeString(std::string_view key, std::string_view name, std::string_view text) override;
    std::vector<std::string> valueNames(std::string_view key) override;
    bool deleteValue(std::string_view key, std::string_view name) override;

    // The file that holds `key`; throws FileError for a key that is not under "\software"
    // and on an empty root.
    std::filesystem::path keyFile(std::string_view key) const;

private:
    struct Value {
        std::string name;
        bool binary = true;
        std::vector<uint8_t> data;
    };
    // Throws FileError when the key's file exists but cannot be read: a write must
    // then fail instead of replacing the values it could not see.
    std::vector<Value> readKey(std::string_view key) const;
    std::vector<Value> readKeyOrNothing(std::string_view key) const;
    void writeValue(std::string_view key, std::string_view name, bool binary, std::span<const uint8_t> data);
    void writeKey(const std::filesystem::path& file, const std::vector<Value>& values);

    std::filesystem::path root_;
};

}  // namespace vz
