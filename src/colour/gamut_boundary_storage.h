// A boundary in a profile: section "GBD", a 5312-byte little-endian block in
// base64 lines under the keys "0" .. COUNT - 1.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "colour/gamut_boundary.h"
#include "platform/ini_file.h"

namespace vz {

inline constexpr char kBoundarySection[] = "GBD";
inline constexpr std::size_t kBoundaryBlockSize = 20 + 441 * 12;

// The block: header 20, 20, blackJ, 0, 0; then alpha, theta, r of every cell
// (hue outer), recomputed from the cell's point.
std::vector<uint8_t> encodeBoundary(const GamutBoundary& gbd, double blackJ);
// Fills the cells from a block (count 1, constrained) and returns its black
// lightness. Throws GamutBoundaryError: WrongSize when the first integer is not 20,
// Damaged when the block is short or holds a value that is not a finite number.
double decodeBoundary(GamutBoundary& gbd, const std::vector<uint8_t>& block);

// Resets the boundary to radius 5 and reads the section; returns the black
// lightness, 50 when the profile has no such section. Throws GamutBoundaryError
// (the profile load stops): WrongSize as above, Damaged for lines that are not
// base64 or a block that ends early. Only the keys COUNT names are read, and
// reading stops once the block is complete, however large COUNT claims to be.
double ReadBoundary(GamutBoundary& gbd, const IniFile& profile);
double ReadBoundary(GamutBoundary& gbd, const std::filesystem::path& profile);

// Writes COUNT and the lines into the section (the file is rewritten on flush).
void WriteBoundary(const GamutBoundary& gbd, double blackJ, IniFile& profile);
// Rewrites the profile file; throws FileError when it cannot.
void WriteBoundary(const GamutBoundary& gbd, double blackJ, const std::filesystem::path& profile);

}  // namespace vz
