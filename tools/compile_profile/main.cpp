// compile-profile: builds a profile's device lookup table from its measured
// swatches, with its gamut boundary and media white and black points.
//
//   compile-profile PROFILE.icc [--measurements FILE | --import FILE] [--icc OUT.icc]
//
// The swatches are the profile's "SWATCHES" section, or a CGATS measurement
// file (ArgyllCMS ".ti3", i1Profiler and Barbieri exports) with --measurements;
// --import also stores that file's measurements as the profile's swatches (a
// measured profile sheet read back). --icc writes an ICC output profile of the
// printer model as well, for other programs to soft-proof with. The table goes
// beside the profile with the extension ".LUT"; the profile gets the keys that
// name it and the colour sections. Progress goes to standard error, the report
// of the fit and of the table to standard output.
#include <cstdio>
#include <iostream>
#include <string>

#include "profiles/profile_compiler.h"

namespace {

constexpr const char* kUsage = "usage: compile-profile PROFILE.icc [--measurements FILE | --import FILE] [--icc OUT.icc]\n";

}  // namespace

int main(int argc, char** argv) {
    vz::CompileOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--measurements" || a == "--import") && i + 1 < argc) {
            options.measurements = argv[++i];
            options.storeMeasurements = a == "--import";
        } else if (a == "--icc" && i + 1 < argc) {
            options.icc = argv[++i];
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            std::cerr << "compile-profile: unknown option " << a << "\n" << kUsage;
            return 2;
        } else if (options.profile.empty()) {
            options.profile = a;
        } else {
            std::cerr << "compile-profile: one profile only\n" << kUsage;
            return 2;
        }
    }
    if (options.profile.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    options.progress = [](const std::string& line) { std::cerr << "compile-profile: " << line << std::endl; };
    try {
        vz::CompileReport report = vz::compileProfile(options);
        std::cout << vz::formatCompileReport(report);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "compile-profile: " << e.what() << "\n";
        return 1;
    }
}
