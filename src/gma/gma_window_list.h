// The GMA window list's logic: its window files (".gmw", and the one-window
// ".gma"), the cascade offset, tiling, cascading and the snapping of a dragged
// window to its neighbours.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "colour/gma_record.h"

namespace vz {

// Method -1 marks the "Original" window: its record is shown, never applied.
inline constexpr int32_t kOriginalWindowMethod = -1;

struct GmaWindowFile {
    std::string profileName;  // file name of the profile, without folder
    int32_t count = 0;
    std::vector<GmaRecord> records;  // count of them, as read (section defaults for missing keys)
};

// Deletes `file`, writes "GMW_0" .. for the records, then "GMA WINDOWS" with
// PROFILENAME and COUNT. Throws FileError when it cannot be written.
void WriteGmaWindowFile(const std::filesystem::path& file, const std::vector<GmaRecord>& records,
                        const std::string& profileName);
// COUNT (default 0) and PROFILENAME, and the records when COUNT > 0. Each record
// starts as `base` (the working record: Global[0] and Disabled carry over).
GmaWindowFile ReadGmaWindowFile(const std::filesystem::path& file, const GmaRecord& base);
// The error text for a file written for another profile, or "" when the names
// match without regard to case.
std::string ProfileMismatchText(const std::string& fileProfile, const std::string& currentProfile);

// The offset at which the next added window is placed: grows by 18 while the list
// holds windows and falls back to 0 beyond (list width - 200); 0 for no windows.
int NextCascadeOffset(int offset, int windowCount, int listWidth);

struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowRect&) const = default;
};
// Tile: rows left to right, a new row when a window would pass the panel's width
// (the row moves down by that window's height;
// a window wider than the panel starts its own row at the left). Sizes in, positions out.
std::vector<WindowRect> TileWindows(const std::vector<WindowRect>& windows, int panelWidth);
// Cascade: the k-th at (50k, 50k).
std::vector<WindowRect> CascadeWindows(const std::vector<WindowRect>& windows);
// The proposed rectangle of a dragged window, relative to the panel, snapped to
// the other visible windows' edges within 6 pixels.
WindowRect SnapWindow(WindowRect proposed, const std::vector<WindowRect>& others);

}  // namespace vz
