/*
 * Stores lists of GMA records in INI files and computes where their windows go. Writing and
 * reading share one layout: numbered GMW_ sections counted from 0, and a list section whose COUNT
 * tells the reader how many to fetch. The placement functions are pure: they take rectangles or
 * offsets and return new ones, leaving the caller to move the windows.
 */
#include "gma/gma_window_list.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "colour/gma_section.h"
#include "platform/ini_file.h"

namespace vz {
namespace {

constexpr const char* kListSection = "GMA WINDOWS";

std::string upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The limit itself is excluded: a distance of 5 snaps, 6 does not.
bool near(int a, int b) { return std::abs(a - b) < 6; }

}  // namespace

void WriteGmaWindowFile(const std::filesystem::path& file, const std::vector<GmaRecord>& records,
                        const std::string& profileName) {
    std::error_code ignored;
    // Without the removal, saving a shorter list would leave the higher GMW_ sections of the
    // previous one in the file. The error code keeps a failed removal from throwing.
    std::filesystem::remove(file, ignored);
    IniFile ini(file);
    for (std::size_t k = 0; k < records.size(); ++k) WriteGmaSection(records[k], "GMW_" + std::to_string(k), ini);
    ini.writeString(kListSection, "PROFILENAME", profileName);
    ini.writeInteger(kListSection, "COUNT", int64_t(records.size()));
    ini.flush();
}

GmaWindowFile ReadGmaWindowFile(const std::filesystem::path& file, const GmaRecord& base) {
    IniFile ini(file);
    GmaWindowFile out;
    out.profileName = ini.readString(kListSection, "PROFILENAME", "");
    out.count = ini.readInteger(kListSection, "COUNT", 0);
    for (int32_t k = 0; k < out.count; ++k) {
        // A fresh copy for each section, so values read for one record cannot carry over into the
        // next. With COUNT zero or negative the loop does not run.
        GmaRecord record = base;
        ReadGmaSection(record, "GMW_" + std::to_string(k), ini);
        out.records.push_back(record);
    }
    return out;
}

std::string ProfileMismatchText(const std::string& fileProfile, const std::string& currentProfile) {
    if (upper(fileProfile) == upper(currentProfile)) return "";
    return "These GMA Windows where created for a different profile!\r\r" + fileProfile + "\r" + currentProfile;
}

int NextCascadeOffset(int offset, int windowCount, int listWidth) {
    if (windowCount <= 0) return 0;
    offset += 18;
    // With a list width of 500 the limit is 300: an offset of 270 moves to 288, and the next step,
    // 306, returns to 0.
    return offset > listWidth - 200 ? 0 : offset;
}

// With a panel width of 250, three windows of 100 x 80 land at (0, 0), (100, 0) and (0, 80). A
// window that fits exactly stays in its row.
std::vector<WindowRect> TileWindows(const std::vector<WindowRect>& windows, int panelWidth) {
    std::vector<WindowRect> placed;
    int x = 0, y = 0;
    for (WindowRect w : windows) {
        // A window wider than the panel starts a row of its own, not one below an empty row.
        if (x > 0 && panelWidth < x + w.width) x = 0, y += w.height;
        w.x = x, w.y = y;
        x += w.width;
        placed.push_back(w);
    }
    return placed;
}

std::vector<WindowRect> CascadeWindows(const std::vector<WindowRect>& windows) {
    std::vector<WindowRect> placed = windows;
    for (std::size_t k = 0; k < placed.size(); ++k) placed[k].x = placed[k].y = 50 * int(k);
    return placed;
}

WindowRect SnapWindow(WindowRect p, const std::vector<WindowRect>& others) {
    int& x = p.x;
    int& y = p.y;
    const int w = p.width, h = p.height;
    x = std::max(x, 0);
    y = std::max(y, 0);
    for (const WindowRect& o : others) {
        const int L = o.x, T = o.y, R = o.x + o.width, B = o.y + o.height;
        // The side tests for this neighbour use the position it started with, while snapY and
        // snapX work on the current one. Since x and y carry over, later neighbours see the
        // already snapped window, and their order can affect the result.
        const int x0 = x, y0 = y;
        auto snapY = [&] {
            if (near(y, T)) y = T;
            else if (near(y + h, B)) y = B - h;
        };
        auto snapX = [&] {
            if (near(x, L)) x = L;
            else if (near(x + w, R)) x = R - w;
        };
        // The vertical ranges meet within the margin, so the window can dock beside the neighbour:
        // with R = 300, a left edge at 304 moves to 300.
        if (y0 + h + 6 >= T && B >= y0 - 6) {
            if (near(x0, R)) x = R;
            else if (near(x0 + w, L)) x = L - w;
            snapY();
            snapX();
        }
        if (x0 + w + 6 < L || R < x0 + 6) continue;
        // Docks above or below the neighbour, after which the edges are lined up as in the
        // sideways case.
        if (near(y0 + h, T)) y = T - h;
        else if (near(y0, B)) y = B;
        snapY();
        snapX();
    }
    return p;
}

}  // namespace vz
