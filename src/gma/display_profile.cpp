/*
 * Asks colord for the display's ICC profile and turns a matrix RGB profile into a monitor record.
 * The lookup runs gdbus as a child process, picks object paths and file names out of its printed
 * replies, and returns the first profile file that yields bytes. The parser finds each tag through
 * the tag table, takes the primaries from D50 back to the display's white, and reduces each tone
 * curve to one gamma. The byte readers do not check bounds, so each caller tests the length first.
 */
#include "gma/display_profile.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

extern char** environ;

namespace vz {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Big-endian, as ICC stores its numbers; at + 3 must lie inside the span. The casts keep a top
// byte of 0x80 or more from being shifted into the sign bit of an int.
uint32_t be32(std::span<const uint8_t> b, std::size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint16_t be16(std::span<const uint8_t> b, std::size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }
// Signed 16.16 fixed point: 0x00018000 gives 1.5, and the cast to int32_t makes 0xFFFF0000 give
// -1.0.
double s15f16(std::span<const uint8_t> b, std::size_t at) { return int32_t(be32(b, at)) / 65536.0; }

// Packs four characters the way be32 reads them, so the two compare directly. The array size of 5
// counts the terminator, so a three-letter name needs its trailing space to compile.
constexpr uint32_t sig(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}

// The tag's bytes, or an empty span when it is missing or runs past the file.
std::span<const uint8_t> tag(std::span<const uint8_t> p, uint32_t wanted) {
    if (p.size() < 132) return {};
    const uint32_t count = be32(p, 128);
    // The table starts after the 128-byte header and the 4-byte count. That count comes from the
    // profile, so the loop also stops where the next entry would leave the data.
    for (uint32_t n = 0; n < count && 132 + 12 * std::size_t(n) + 12 <= p.size(); ++n) {
        const std::size_t at = 132 + 12 * std::size_t(n);
        // Held in 64 bits, because the sum of two 32-bit fields could wrap and pass the size test.
        const uint64_t offset = be32(p, at + 4), size = be32(p, at + 8);
        if (be32(p, at) == wanted && offset + size <= p.size() && size >= 8) return p.subspan(offset, size);
    }
    return {};
}

std::optional<Xyz> xyzTag(std::span<const uint8_t> p, uint32_t wanted) {
    std::span<const uint8_t> t = tag(p, wanted);
    // 8 bytes of type header and three 4-byte numbers make 20; a missing tag arrives as an empty
    // span and ends here too.
    if (t.size() < 20 || be32(t, 0) != sig("XYZ ")) return std::nullopt;
    return Xyz{s15f16(t, 8), s15f16(t, 12), s15f16(t, 16)};
}

// A tone curve evaluated at x (0..1); nullopt for a curve type it cannot read.
std::optional<double> curveAt(std::span<const uint8_t> t, double x) {
    if (t.size() < 12) return std::nullopt;
    if (be32(t, 0) == sig("curv")) {
        const uint32_t n = be32(t, 8);
        if (t.size() < 12 + 2 * std::size_t(n)) return std::nullopt;
        if (n == 0) return x;
        // A single entry is a gamma in 8.8 fixed point: 0x0200 gives 2.0.
        if (n == 1) return std::pow(x, be16(t, 12) / 256.0);
        const double at = x * (n - 1);
        // Held at n - 2 so that x = 1 blends the last pair with f = 1 instead of reading past the
        // table: for n = 256, at is 255 and i is 254.
        const uint32_t i = std::min<uint32_t>(uint32_t(at), n - 2);
        const double f = at - i;
        return (be16(t, 12 + 2 * i) * (1 - f) + be16(t, 14 + 2 * i) * f) / 65535.0;
    }
    if (be32(t, 0) == sig("para")) {
        static constexpr int counts[] = {1, 3, 4, 5, 7};
        const int type = be16(t, 8);
        // The type is tested first because it indexes counts.
        if (type > 4 || t.size() < 12 + 4 * std::size_t(counts[type])) return std::nullopt;
        double g[7] = {0, 1, 0, 0, 0, 0, 0};
        for (int k = 0; k < counts[type]; ++k) g[k] = s15f16(t, 12 + 4 * std::size_t(k));
        const double gamma = g[0], a = g[1], b = g[2], c = g[3], d = g[4], e = g[5], f = g[6];
        switch (type) {
            case 0: return std::pow(x, gamma);
            case 1: return x >= -b / a ? std::pow(a * x + b, gamma) : 0.0;
            case 2: return x >= -b / a ? std::pow(a * x + b, gamma) + c : c;
            case 3: return x >= d ? std::pow(a * x + b, gamma) : c * x;
            default: return x >= d ? std::pow(a * x + b, gamma) + e : c * x + f;
        }
    }
    return std::nullopt;
}

// The gamma the window's own gamma test would find: the power law that gives
// half the light at the same drive as the curve does.
std::optional<double> fittedGamma(std::span<const uint8_t> t) {
    // Bisects for the drive that gives half the light, taking the curve to rise with x; forty
    // halvings narrow it to about 1e-12. A pure 2.2 curve gives 0.7297, and log 0.5 / log 0.7297
    // is 2.2 again.
    double lo = 0, hi = 1;
    for (int n = 0; n < 40; ++n) {
        const double mid = (lo + hi) / 2;
        std::optional<double> y = curveAt(t, mid);
        if (!y) return std::nullopt;
        (*y < 0.5 ? lo : hi) = mid;
    }
    const double gamma = std::log(0.5) / std::log((lo + hi) / 2);
    if (!std::isfinite(gamma) || gamma <= 0) return std::nullopt;
    return gamma;
}

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
    return m;
}

std::optional<Matrix> inverse(const Matrix& m) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::fabs(det) < 1e-12) return std::nullopt;
    Matrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Taking the next two rows and columns cyclically gives each cofactor its sign without
            // a separate factor. j picks the rows and i the columns, which does the transposing.
            const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
            r[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
        }
    return r;
}

Xyz transform(const Matrix& m, const Xyz& v) {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// Bradford adaptation from one white to another.
Matrix bradford(const Xyz& from, const Xyz& to) {
    static constexpr Matrix b{{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
    // The dereference holds because this fixed matrix has a determinant near 1.8, far above the
    // limit in inverse().
    const Matrix bi = *inverse(b);
    const Xyz s = transform(b, from), d = transform(b, to);
    const Matrix scale{{{d.x / s.x, 0, 0}, {0, d.y / s.y, 0}, {0, 0, d.z / s.z}}};
    // Read from right to left: into cone responses, scaled by the ratio of the whites, back to
    // XYZ. `from` itself thus lands on `to`.
    return multiply(bi, multiply(scale, b));
}

std::string description(std::span<const uint8_t> p) {
    std::span<const uint8_t> t = tag(p, sig("desc"));
    std::string text;
    if (t.size() >= 12 && be32(t, 0) == sig("desc")) {
        const uint32_t n = be32(t, 8);
        for (std::size_t i = 0; i < n && 12 + i < t.size() && t[12 + i] != 0; ++i) text += char(t[12 + i]);
    } else if (t.size() >= 28 && be32(t, 0) == sig("mluc") && be32(t, 8) > 0) {
        // Takes the first record, whatever its language: a length in bytes and an offset from the
        // start of the tag, leading to big-endian UTF-16. Units from 0x80 up become '?', so a
        // surrogate pair gives two.
        const uint64_t length = be32(t, 20), offset = be32(t, 24);
        for (uint64_t i = 0; i + 1 < length && offset + i + 1 < t.size(); i += 2) {
            const uint16_t c = be16(t, std::size_t(offset + i));
            text += c < 0x80 ? char(c) : '?';
        }
    }
    return text;
}

constexpr Xyz kD50{0.9642, 1.0, 0.8249};
constexpr Xyz kD65{0.9505, 1.0, 1.089};

// What a program prints on standard output; nullopt when it cannot be started
// or fails. Started from an argument vector, never through a shell.
std::optional<std::string> programOutput(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // Returns the error number itself, not through errno, and looks the program up in PATH.
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go, or read() below would never see the end of the
    // output, even after the child exits.
    close(pipeEnds[1]);
    std::string out;
    // Reads to the end before waiting: a child with more output than the pipe holds would block,
    // and waitpid with it.
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            out.append(buffer, std::size_t(n));
        }
    }
    // Closed before waitpid, so that after a read error a child still writing gets a broken pipe
    // instead of blocking.
    close(pipeEnds[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

std::optional<std::string> colordCall(const std::string& path, const std::string& method,
                                      const std::vector<std::string>& args) {
    std::vector<std::string> argv{"gdbus", "call", "--system", "--dest", "org.freedesktop.ColorManager",
                                  "--object-path", path, "--method", method};
    argv.insert(argv.end(), args.begin(), args.end());
    return programOutput(argv);
}

}  // namespace

std::vector<std::string> gvariantStrings(const std::string& text) {
    std::vector<std::string> strings;
    // A reply such as ([objectpath '/a', '/b'],) gives /a and /b; what stands outside the quotes
    // is passed over.
    for (std::size_t at = 0; (at = text.find('\'', at)) != std::string::npos;) {
        std::string s;
        for (++at; at < text.size() && text[at] != '\''; ++at) {
            // The backslash is dropped and the character after it kept, so an escaped quote does
            // not end the string.
            if (text[at] == '\\' && at + 1 < text.size()) ++at;
            s += text[at];
        }
        strings.push_back(s);
        ++at;
    }
    return strings;
}

std::optional<std::vector<uint8_t>> ColordDisplayProfile::displayProfile() {
    std::optional<std::string> devices =
        colordCall("/org/freedesktop/ColorManager", "org.freedesktop.ColorManager.GetDevicesByKind", {"display"});
    if (!devices) return std::nullopt;
    for (const std::string& device : gvariantStrings(*devices)) {
        std::optional<std::string> profiles = colordCall(device, "org.freedesktop.DBus.Properties.Get",
                                                         {"org.freedesktop.ColorManager.Device", "Profiles"});
        // Only a failed device list ends the search at once. From here on a failed call, an empty
        // file name or a file without bytes moves on to the next candidate.
        if (!profiles) continue;
        for (const std::string& profile : gvariantStrings(*profiles)) {
            std::optional<std::string> file = colordCall(profile, "org.freedesktop.DBus.Properties.Get",
                                                         {"org.freedesktop.ColorManager.Profile", "Filename"});
            std::vector<std::string> names = file ? gvariantStrings(*file) : std::vector<std::string>{};
            if (names.empty() || names[0].empty()) continue;
            std::ifstream in(names[0], std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!bytes.empty()) return bytes;
        }
    }
    return std::nullopt;
}

std::optional<MonitorRecord> monitorFromIccProfile(std::span<const uint8_t> p, const MonitorRecord& base) {
    // The length test comes first: it covers the header fields read here and the tag count.
    if (p.size() < 132 || be32(p, 36) != sig("acsp") || be32(p, 16) != sig("RGB ")) return std::nullopt;
    std::optional<Xyz> r = xyzTag(p, sig("rXYZ")), g = xyzTag(p, sig("gXYZ")), b = xyzTag(p, sig("bXYZ"));
    std::optional<double> rg = fittedGamma(tag(p, sig("rTRC"))), gg = fittedGamma(tag(p, sig("gTRC"))),
                          bg = fittedGamma(tag(p, sig("bTRC")));
    if (!r || !g || !b || !rg || !gg || !bg) return std::nullopt;
    // The primaries are stored adapted to D50: back to the display's own white
    // through the profile's adaptation matrix, else from the media white it
    // names (a D50 white says nothing: the display is taken as D65).
    Matrix toDisplay = bradford(kD50, kD65);
    std::span<const uint8_t> chad = tag(p, sig("chad"));
    // 8 bytes of type header and nine numbers, row by row, make 44. The matrix leads from the
    // display's white to D50, so its inverse is used; where it has none, the D65 assumption stays.
    if (chad.size() >= 44 && be32(chad, 0) == sig("sf32")) {
        Matrix m;
        for (int i = 0; i < 9; ++i) m[std::size_t(i / 3)][std::size_t(i % 3)] = s15f16(chad, 8 + 4 * std::size_t(i));
        if (std::optional<Matrix> inv = inverse(m)) toDisplay = *inv;
    } else if (std::optional<Xyz> w = xyzTag(p, sig("wtpt"));
               w && w->y > 0 && std::fabs(w->x / w->y - kD50.x) + std::fabs(w->z / w->y - kD50.z) > 0.01) {
        // Divided by its own Y, so that the white's colour counts and not its scale.
        toDisplay = bradford(kD50, {w->x / w->y, 1.0, w->z / w->y});
    }
    MonitorRecord m = base;
    m.red = transform(toDisplay, *r);
    m.green = transform(toDisplay, *g);
    m.blue = transform(toDisplay, *b);
    m.redGamma = *rg, m.greenGamma = *gg, m.blueGamma = *bg;
    const Xyz white = primariesWhite(m);
    // Written with ! so that a NaN is turned down as well, ahead of the divisions by white.y.
    if (!(white.y > 0)) return std::nullopt;
    m.white = m.flare = {white.x / white.y, 1.0, white.z / white.y};
    const std::string desc = description(p);
    m.desc = (desc.empty() ? std::string("Display profile") : desc).substr(0, MonitorRecord::kDescMax);
    return m;
}

}  // namespace vz
