// Measurement files in CGATS form as instrument software writes them
// (ArgyllCMS ".ti3", X-Rite i1Profiler and Barbieri exports), read with
// LittleCMS's IT8 parser and checked field by field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "profiles/printer_model.h"

namespace vz {

// Every row of the file's first table as a measured swatch:
//  - device values in percent in fields named like CMYK_C, CMYK_M, CMYK_Y, CMYK_K
//    (CMYKOG_O and CMYKOG_G, or CMYKcm_c and CMYKcm_m, for the extra inks of
//    planes 4 and 5), any case of the prefix;
//  - the colour as LAB_L LAB_A LAB_B (D50), else XYZ_X XYZ_Y XYZ_Z (Y 0..100,
//    D50), else a spectral reflectance in fields such as nm380, SPECTRAL_NM380,
//    SPECTRAL_380 or SPEC_380 (0..1 or percent), weighed to D50 L*a*b*;
//  - SAMPLE_ID, SAMPLE_NAME and other fields are carried by the file, not used.
// Fields may be separated by blanks or tabs, lines end in LF or CR LF, and
// numbers may be written with a decimal comma. Throws ProfileCompileError naming
// the file (and row and field) for anything that is not such a file.
std::vector<MeasuredSwatch> parseCgatsMeasurements(std::string_view text, const std::string& source);

}  // namespace vz
