// Writes an RGB picture to a PNG file row by row, so a large picture never has
// to sit in memory whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>

namespace riphost {

class PngWriter {
public:
    // Throws std::runtime_error when the file cannot be created.
    PngWriter(const std::string& file, int width, int height);
    // Removes the file unless finish() completed it.
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // `rgb` holds width x 3 bytes.
    void writeRow(std::span<const uint8_t> rgb);
    void finish();

private:
    void start();
    void release() noexcept;
    void fail(const std::string& what);
    std::string file_;
    std::FILE* out_ = nullptr;
    void* png_ = nullptr;
    void* info_ = nullptr;
    int width_, height_, written_ = 0;
    bool finished_ = false;
};

}  // namespace riphost
