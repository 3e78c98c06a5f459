// The inks of the built-in swatch list, the list the profile sheet prints when
// a profile brings none of its own: single-ink and two-ink ramps, a coarse
// four-ink grid and the corners of the six-ink cube, with paper-white
// references between the groups.
#pragma once

#include <vector>

#include "profiles/swatch_line.h"

namespace vz {

inline constexpr int kBuiltinSwatchCount = 334;

// The ink limit of the list: black is kept; when black plus the other inks
// exceeds 765 (three full inks), each other ink is multiplied by
// (765 - black) / (their sum), rounded down.
SwatchInks limitSwatchInks(const SwatchInks& inks);

// The 334 entries in order:
//   108  for black, cyan, magenta, yellow, orange and green in turn: no ink,
//        the ink alone at 0F, 1F, ... FF, a paper-white reference
//    72  for cyan+magenta, cyan+yellow, magenta+yellow in turn: no ink, both
//        inks at 0F, 1F, ... FF, a reference; then 18 more references
//    81  black, cyan, magenta, yellow at 00, 60, FF (black fastest), limited
//     9  references
//    64  the six inks at 00 or FF (black fastest), limited
// References are type " S", all others " C"; the measured values and display
// colours are left at zero (the sheet prints from the inks only).
std::vector<SwatchLine> builtinSwatchInks();

}  // namespace vz
