// The custom page form's logic: the device model, ink set, print mode,
// resolution, passes and dot style of its "Properties" page, and the media
// size, roll or sheet, standard sizes and orientation of its "Page Size" page,
// read from and written to the settings block.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "plugin/driver_state.h"

namespace vz {

struct StandardSize {
    std::string_view name;
    std::string_view width, height;  // as the list writes them
    char unit;                       // 'i' inches, 'm' millimetres
};

// The standard sizes in list order; the list ends with the item "Custom".
const std::array<StandardSize, 40>& standardSizes();
// List item `index` (standardSizes() then "Custom"): "ANSI A\t8.5\t11\ti", "Custom".
std::string standardSizeItem(int index);
int standardSizeCount();
// The size in millimetres an item gives, width first, exchanged in landscape;
// nothing for "Custom" (no tab) or an item with fewer than three parts.
std::optional<std::pair<float, float>> standardSizeOf(std::string_view item, bool landscape);

// The list items of the ink sets the form offers (0..4) and of the dot styles.
const std::array<std::string_view, 5>& customInkSetItems();
const std::array<std::string_view, 6>& dotStyleItems();

// What the form's controls hold.
struct CustomPageFields {
    bool narrowCarriage = false;  // "42 Inch"
    bool roll = true;             // "Roll"
    int inkSetItem = -1;          // the selected ink set item, -1 none
    int inkSetNumber = 0;         // "Inkset#"
    int dotStyleItem = 0;
    std::string passes, dpiX, dpiY;  // the spin edits' texts
    float widthMm = 0, lengthMm = 0;
};

// The show step: the fields from the settings block.
CustomPageFields showCustomPage(const DriverState& state);
// The take step: the fields into the block; when a number cannot be read, the
// device defaults instead.
void takeCustomPage(const CustomPageFields& fields, DriverState& state);

// "42 Inch" (narrow) or "52 Inch" clicked: a roll of that carriage's width.
void chooseCarriage(CustomPageFields& fields, bool narrow);
// "Portriat" or "&Landscape" clicked: width and length exchanged, whatever
// produced them.
void exchangeOrientation(CustomPageFields& fields);
// A standard size chosen in the given orientation; false for "Custom".
bool chooseStandardSize(CustomPageFields& fields, int index, bool landscape);

}  // namespace vz
