// CGATS measurement files through LittleCMS's IT8 parser.
#include "profiles/cgats_reader.h"

#include <lcms2.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/ini_file.h"
#include "profiles/profile_compiler.h"
#include "profiles/virtual_printer.h"

namespace vz {

namespace {

// The first message LittleCMS reports while it reads.
struct ParseLog {
    // Stays empty until an error is reported; parseCgatsMeasurements() adds it to its own error
    // when the file can't be loaded.
    std::string message;
};

// LittleCMS passes the context back, and its user data is the ParseLog given at creation. Later
// messages are dropped, so the error shown to the user names the first problem met.
void logError(cmsContext context, cmsUInt32Number, const char* text) {
    auto* log = static_cast<ParseLog*>(cmsGetContextUserData(context));
    if (log != nullptr && log->message.empty()) log->message = text;
}

struct ContextDeleter {
    void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
struct It8Deleter {
    void operator()(void* it8) const { cmsIT8Free(static_cast<cmsHANDLE>(it8)); }
};

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// bytes above 7F can be.
std::string upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The plane of a device-value field such as "CMYK_C" or "CMYKOG_O"; -1 for other fields.
int devicePlane(const std::string& field) {
    std::size_t cut = field.rfind('_');
    // Exactly one character must follow the last underscore: in "CMYK_C" the cut is 4 and the size
    // 6.
    if (cut == std::string::npos || cut + 2 != field.size()) return -1;
    if (upper(field.substr(0, cut)).rfind("CMYK", 0) != 0) return -1;
    // Case matters for C and M: the capitals are the full inks, the small letters the extra inks
    // of planes 4 and 5. The other letters mean the same in both cases.
    switch (field.back()) {
        case 'K': case 'k': return 0;
        case 'C': return 1;
        case 'M': return 2;
        case 'Y': case 'y': return 3;
        case 'O': case 'o': case 'c': return 4;
        case 'G': case 'g': case 'm': return 5;
        default: return -1;
    }
}

// The wavelength of a spectral field, 0 for other fields.
int spectralWavelength(const std::string& field) {
    const std::string name = upper(field);
    // The first prefix that fits decides, so longer ones must come before their own beginnings:
    // with "NM" ahead of "NM_", the field "NM_380" would leave "_380" and be rejected.
    for (const char* prefix : {"SPECTRAL_NM_", "SPECTRAL_NM", "SPECTRAL_", "SPEC_", "NM_", "NM"}) {
        const std::string p = prefix;
        if (name.rfind(p, 0) != 0) continue;
        const std::string digits = name.substr(p.size());
        // Requiring exactly three digits also means std::stoi below can neither fail nor overflow.
        if (digits.size() != 3 || !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return 0;
        return std::stoi(digits);
    }
    return 0;
}

// The text as LittleCMS reads it: lines ended by LF, and a decimal comma
// between digits (outside quotes) written as a point.
std::string normalised(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') quoted = !quoted;
        // A line feed ends a quote left open, so a stray quote mark doesn't switch off the comma
        // handling for the rest of the file.
        if (c == '\n') quoted = false;
        if (c == '\r') {
            // The CR of a CR LF pair is dropped, as the LF follows by itself; a lone CR becomes
            // the LF.
            if (i + 1 < text.size() && text[i + 1] == '\n') continue;
            c = '\n';
        }
        // "12,5" becomes "12.5", while a comma next to a blank or a letter is kept. The neighbours
        // are read from the input, not from the output, so dropped CRs don't shift them.
        if (c == ',' && !quoted && i > 0 && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i - 1])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 1])))
            c = '.';
        out += c;
    }
    return out;
}

// Blank-separated words of a line, a quoted string as one.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::size_t end = i;
        if (line[i] == '"') {
            end = line.find('"', i + 1);
            // The closing quote belongs to the word; without one the word runs to the end of the
            // line.
            end = end == std::string_view::npos ? line.size() : end + 1;
        } else {
            while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        }
        out.emplace_back(line.substr(i, end - i));
        i = end;
    }
    return out;
}

// Some exports leave out the counts the format requires before the field names
// and the rows; they are put in from what the first table holds.
std::string withCounts(const std::string& text) {
    std::vector<std::string> lines;
    // The <= also yields the empty piece after a final LF, so joining the lines again gives back
    // the same text. An empty text gives one empty line and thus an empty result, which the caller
    // rejects.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Once set, the flags stay set for the whole text: a count that is already there is not
    // written twice, and later tables are left as they are.
    bool fieldsGiven = false, setsGiven = false;
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> w = words(lines[i]);
        const std::string first = w.empty() ? "" : w[0];
        fieldsGiven = fieldsGiven || first == "NUMBER_OF_FIELDS";
        setsGiven = setsGiven || first == "NUMBER_OF_SETS";
        if (first == "BEGIN_DATA_FORMAT" && !fieldsGiven) {
            // Starts with the words that follow BEGIN_DATA_FORMAT on its own line; the loop adds
            // those of the next lines up to END_DATA_FORMAT. Names spread over two lines of 4 and
            // 3 give 7.
            int count = int(w.size()) - 1;
            for (std::size_t j = i + 1; j < lines.size(); ++j) {
                std::vector<std::string> f = words(lines[j]);
                auto stop = std::find(f.begin(), f.end(), "END_DATA_FORMAT");
                count += int(stop - f.begin());
                if (stop != f.end()) break;
            }
            out += "NUMBER_OF_FIELDS " + std::to_string(count) + "\n";
            fieldsGiven = true;
        }
        if (first == "BEGIN_DATA" && !setsGiven) {
            // Counts one row per line up to END_DATA, leaving out blank lines and # comments.
            // words() returns no empty word, so f[0][0] exists whenever f is not empty.
            int count = 0;
            for (std::size_t j = i + 1; j < lines.size(); ++j) {
                std::vector<std::string> f = words(lines[j]);
                if (!f.empty() && f[0] == "END_DATA") break;
                count += !f.empty() && f[0][0] != '#';
            }
            out += "NUMBER_OF_SETS " + std::to_string(count) + "\n";
            setsGiven = true;
        }
        out += lines[i];
        if (i + 1 < lines.size()) out += '\n';
    }
    return out;
}

}  // namespace

std::vector<MeasuredSwatch> parseCgatsMeasurements(std::string_view text, const std::string& source) {
    // Declared before the context, which keeps a pointer to it, so that it is destroyed after the
    // context.
    ParseLog log;
    // cmsContext is itself a pointer type, so unique_ptr needs the type behind it.
    std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextDeleter> context(cmsCreateContext(nullptr, &log));
    if (!context) throw ProfileCompileError(source + ": LittleCMS cannot start");
    cmsSetLogErrorHandlerTHR(context.get(), logError);
    // Line ends must be normalised first, because withCounts() splits at LF alone.
    const std::string body = withCounts(normalised(text));
    if (body.empty()) throw ProfileCompileError(source + ": empty file");
    // Declared after the context it was made in, so it is freed before that context is deleted.
    std::unique_ptr<void, It8Deleter> it8(cmsIT8LoadFromMem(context.get(), body.data(), cmsUInt32Number(body.size())));
    if (!it8) throw ProfileCompileError(source + ": not a CGATS file" + (log.message.empty() ? "" : " (" + log.message + ")"));
    cmsHANDLE h = it8.get();
    cmsIT8SetTable(h, 0);

    char** names = nullptr;
    const int fieldCount = cmsIT8EnumDataFormat(h, &names);
    if (fieldCount <= 0 || names == nullptr) throw ProfileCompileError(source + ": no data format (BEGIN_DATA_FORMAT)");
    // Copies the names, as the array belongs to the parser. From here on a field is known by its
    // index, which is also its column in the data.
    std::vector<std::string> fields(names, names + fieldCount);
    std::vector<int> planeOf(fields.size(), -1);
    int lab[3] = {-1, -1, -1}, xyz[3] = {-1, -1, -1};
    // Sorted by wavelength, which the range check and the search for neighbouring bands rely on.
    // If a wavelength occurs twice, the later field counts.
    std::map<int, int> spectral;  // wavelength -> field
    bool anyInk = false;
    const char* labNames[] = {"LAB_L", "LAB_A", "LAB_B"};
    const char* xyzNames[] = {"XYZ_X", "XYZ_Y", "XYZ_Z"};
    for (std::size_t f = 0; f < fields.size(); ++f) {
        planeOf[f] = devicePlane(fields[f]);
        anyInk = anyInk || planeOf[f] >= 0;
        for (int k = 0; k < 3; ++k) {
            if (upper(fields[f]) == labNames[k]) lab[k] = int(f);
            if (upper(fields[f]) == xyzNames[k]) xyz[k] = int(f);
        }
        if (int nm = spectralWavelength(fields[f]); nm > 0) spectral[nm] = int(f);
    }
    if (!anyInk) throw ProfileCompileError(source + ": no device value fields (CMYK_C ...)");
    const bool hasLab = lab[0] >= 0 && lab[1] >= 0 && lab[2] >= 0;
    const bool hasXyz = xyz[0] >= 0 && xyz[1] >= 0 && xyz[2] >= 0;
    // Covering 400 to 700 nm guarantees that each band computed below has a measured wavelength on
    // both sides or exactly at it.
    const bool hasSpectrum = !spectral.empty() && spectral.begin()->first <= 400 && spectral.rbegin()->first >= 700;
    if (!hasLab && !hasXyz && !hasSpectrum)
        throw ProfileCompileError(source + ": no LAB_L LAB_A LAB_B, XYZ_X XYZ_Y XYZ_Z or spectral fields from 400 to 700 nm");

    const int rows = int(cmsIT8GetPropertyDbl(h, "NUMBER_OF_SETS"));
    if (rows <= 0) throw ProfileCompileError(source + ": no measurements (NUMBER_OF_SETS)");
    std::vector<MeasuredSwatch> out;
    out.reserve(std::size_t(rows));
    // The scale is decided once for the whole file, since a single row can mislead: a dark swatch
    // at 0.8 percent looks like a reflectance of 0.8. One reading above 1.5 in any row is enough.
    // Values that don't parse are passed over here; number() reports them if the conversion needs
    // them.
    bool percentSpectrum = false;
    if (!hasLab && !hasXyz) {
        // Reflectance is 0..1 in some exports and percent in others.
        for (int r = 0; r < rows && !percentSpectrum; ++r)
            for (const auto& [nm, f] : spectral) {
                const char* v = cmsIT8GetDataRowCol(h, r, f);
                std::optional<double> x = v ? parseIniFloat(v) : std::nullopt;
                if (x && *x > 1.5) percentSpectrum = true;
            }
    }
    for (int r = 0; r < rows; ++r) {
        const std::string where = source + ": measurement " + std::to_string(r + 1) + ": ";
        // Reads one field of the current row and throws with file, row (counted from 1) and field
        // name if it is missing, not a number or not finite, so the code below can use the result
        // unchecked.
        auto number = [&](int f) {
            const char* v = cmsIT8GetDataRowCol(h, r, f);
            if (v == nullptr) throw ProfileCompileError(where + "field " + fields[std::size_t(f)] + " is missing");
            std::optional<double> x = parseIniFloat(v);
            if (!x || !std::isfinite(*x))
                throw ProfileCompileError(where + "field " + fields[std::size_t(f)] + " is not a number: \"" + v + "\"");
            return *x;
        };
        MeasuredSwatch m;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (planeOf[f] < 0) continue;
            const double percent = number(int(f));
            // Half a percent of overshoot on either side is accepted and clamped when converted to
            // a byte: 100.3 percent rounds to 256 and is stored as 255, and 50 percent is 127.5,
            // stored as 128.
            if (percent < -0.5 || percent > 100.5)
                throw ProfileCompileError(where + "field " + fields[f] + " is not a percentage: " + formatFixed(percent, 3));
            m.inks[std::size_t(planeOf[f])] = uint8_t(std::clamp<long>(std::lround(percent * 255.0 / 100.0), 0, 255));
        }
        // The first colour form that is complete wins, Lab before XYZ before the spectrum; the
        // others are not read, even if the file has them.
        if (hasLab) {
            m.lab = {number(lab[0]), number(lab[1]), number(lab[2])};
        } else if (hasXyz) {
            // The file's XYZ has white near Y = 100, the model's conversion expects it near 1.
            m.lab = modelXyzToLab({number(xyz[0]) / 100.0, number(xyz[1]) / 100.0, number(xyz[2]) / 100.0});
        } else {
            // The bands at 400, 410, ... 700 nm, linear between the file's wavelengths.
            std::array<double, 31> reflectance{};
            for (int band = 0; band < 31; ++band) {
                const int nm = 400 + 10 * band;
                // The first wavelength at or above nm. It exists because the last one is at least
                // 700, and if it lies above nm it has a predecessor because the first is at most
                // 400.
                auto above = spectral.lower_bound(nm);
                if (above->first == nm) {
                    reflectance[std::size_t(band)] = number(above->second);
                } else {
                    auto below = std::prev(above);
                    // The share of the upper neighbour: for 400 nm between 395 and 415, t = 5 / 20
                    // = 0.25, so the lower one counts 0.75.
                    const double t = double(nm - below->first) / double(above->first - below->first);
                    reflectance[std::size_t(band)] = number(below->second) * (1 - t) + number(above->second) * t;
                }
                if (percentSpectrum) reflectance[std::size_t(band)] /= 100.0;
            }
            m.lab = modelXyzToLab(reflectanceToXyzD50(reflectance));
        }
        out.push_back(m);
    }
    return out;
}

}  // namespace vz
