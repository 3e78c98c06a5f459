/*
 * Parses a print stream in one forward pass and reports raster rows and cut moves to a handler.
 * Reader takes one escape sequence at a time from Source, which counts bytes so that errors can
 * name a position. The PJL and HP-GL/2 parts run until they see the next escape, which they leave
 * unread for the main loop. Raster commands first fill in the geometry, then the raster start
 * sizes the plane buffers, and only after that are transfers accepted. Each transfer is unpacked
 * into the next plane, and the last plane of a row hands the row over.
 */
#include "host/device_stream_reader.h"

#include <cctype>
#include <charconv>

namespace riphost {

namespace {

constexpr int kEsc = 27;

// A byte source that knows its offset.
class Source {
public:
    explicit Source(std::istream& in) : in_(in) {}
    int peek() { return in_.peek(); }
    int get() {
        int c = in_.get();
        if (c != std::char_traits<char>::eof()) ++offset_;
        return c;
    }
    // For bytes that must exist: the end of the stream is an error here, while run() takes it as
    // the normal end between commands.
    int need(const char* what) {
        int c = get();
        if (c == std::char_traits<char>::eof()) throw StreamError(std::string("stream ends inside ") + what, offset_);
        return c;
    }
    // The offending byte has already been counted when the comparison fails, hence the offset less
    // one.
    void expect(std::string_view text, const char* what) {
        for (char ch : text)
            if (need(what) != static_cast<unsigned char>(ch)) throw StreamError(std::string("malformed ") + what, offset_ - 1);
    }
    void read(std::vector<uint8_t>& into, std::size_t n) {
        into.resize(n);
        in_.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(n));
        // Counts what really arrived before checking it, so the error for a short read names the
        // end of the stream.
        std::size_t got = static_cast<std::size_t>(in_.gcount());
        offset_ += got;
        if (got != n) throw StreamError("stream ends inside a raster transfer", offset_);
    }
    uint64_t offset() const { return offset_; }
    // The bytes after the current one when the stream can tell (a file, a string), else -1.
    int64_t bytesLeft() {
        std::istream::pos_type here = in_.tellg();
        if (here == std::istream::pos_type(-1)) return -1;
        // Measures by seeking to the end and back, leaving offset_ alone because nothing is
        // consumed.
        in_.seekg(0, std::ios::end);
        std::istream::pos_type end = in_.tellg();
        in_.seekg(here);
        if (end == std::istream::pos_type(-1) || !in_) {
            // A failed seek leaves the stream in an error state that would make later reads fail,
            // so it is cleared before the position is restored.
            in_.clear();
            in_.seekg(here);
            return -1;
        }
        return int64_t(end - here);
    }

private:
    std::istream& in_;
    uint64_t offset_ = 0;
};

// Accepts only text that is a number from end to end; empty, overflowing or trailing characters
// throw with the offset the caller gives.
int parseNumber(std::string_view text, uint64_t offset) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw StreamError("bad number \"" + std::string(text) + "\"", offset);
    return value;
}

class Reader {
public:
    Reader(std::istream& in, StreamHandler& handler) : src_(in), handler_(handler) {}

    StreamSummary run() {
        for (;;) {
            int c = src_.get();
            if (c == std::char_traits<char>::eof()) break;
            if (c != kEsc) throw StreamError("unexpected byte " + std::to_string(c) + " outside a command", src_.offset() - 1);
            escape();
        }
        return summary_;
    }

private:
    void escape() {
        // Position of the ESC byte itself, which run() has just consumed. Errors in the sequence
        // refer to it, however far parsing has gone.
        uint64_t at = src_.offset() - 1;
        int c = src_.need("an escape sequence");
        if (c == 'E') return;  // printer reset
        if (c == 'P') {        // end of a cut: ESC "PG;"
            src_.expect("G;", "cut end");
            return;
        }
        if (c == '%') {
            std::string param;
            int t;
            while ((t = src_.need("an escape sequence")) == '-' || std::isdigit(t)) param += char(t);
            if (t == 'X' && param == "-12345") return pjl();
            if (t == 'A' && (param == "0" || param == "1")) return;    // back to raster mode
            if (t == 'B' && (param == "0" || param == "1")) return hpgl();
            throw StreamError("unknown escape sequence %" + param + char(t), at);
        }
        if (c == '*') return rtl(at);
        throw StreamError("unknown escape sequence " + std::to_string(c), at);
    }

    // PJL lines up to the next escape; "ENTER LANGUAGE=RDGL3" switches to HP-GL/2.
    void pjl() {
        std::string line;
        for (;;) {
            // Peeks first, because an escape belongs to the next command and run() insists on
            // reading it itself.
            int c = src_.peek();
            if (c == std::char_traits<char>::eof() || c == kEsc) return;
            c = src_.get();
            if (c != '\n') {
                line += char(c);
                if (line.size() > 4096) throw StreamError("PJL line too long", src_.offset());
                continue;
            }
            // The offset goes back over the line and its newline to name the first byte of the
            // line.
            if (line.rfind("@PJL", 0) != 0) throw StreamError("expected a PJL line", src_.offset() - line.size() - 1);
            // The prefix is 16 characters long, so "@PJL SET PASSES=4" leaves "4" to parse.
            if (line.rfind("@PJL SET PASSES=", 0) == 0) summary_.geometry.passes = parseNumber(line.substr(16), src_.offset());
            // The language switch has no escape of its own, so plotter commands follow directly
            // and hpgl() reads them up to the next escape.
            if (line == "@PJL ENTER LANGUAGE=RDGL3") return hpgl();
            line.clear();
        }
    }

    // HP-GL/2 commands separated by ';' up to the next escape: the plot size and
    // the cut moves.
    void hpgl() {
        std::string command;
        for (;;) {
            int c = src_.peek();
            if (c == std::char_traits<char>::eof() || c == kEsc) return;
            c = src_.get();
            // Line breaks are dropped even inside a command; only ';' ends one.
            if (c == '\n' || c == '\r') continue;
            if (c != ';') {
                command += char(c);
                if (command.size() > 256) throw StreamError("HP-GL/2 command too long", src_.offset());
                continue;
            }
            plotterCommand(command);
            command.clear();
        }
    }

    // Handles one command without its ';'. The pen state outlives the call, so a PA move is
    // reported with the state that the last PU or PD left. Commands other than PU, PA and PD are
    // skipped.
    void plotterCommand(const std::string& command) {
        if (command.size() < 2) return;
        std::string name = command.substr(0, 2);
        if (name == "PU") penDown_ = false;
        if (name != "PA" && name != "PD") return;
        if (name == "PD") penDown_ = true;
        // A bare PD or PA changes at most the pen state and has no move to report.
        if (command.size() == 2) return;
        std::size_t comma = command.find(',');
        if (comma == std::string::npos) throw StreamError("malformed move " + command, src_.offset());
        // The device takes the coordinate along the media first.
        int y = parseNumber(std::string_view(command).substr(2, comma - 2), src_.offset());
        // For "PD400,1200" y is 400 and x is 1200, and the handler receives them as x, y.
        int x = parseNumber(std::string_view(command).substr(comma + 1), src_.offset());
        handler_.cut(penDown_, x, y);
        ++summary_.cutMoves;
    }

    // ESC '*' group letter, then value+letter pairs (lower case continues the sequence).
    void rtl(uint64_t at) {
        int group = src_.need("an escape sequence");
        for (;;) {
            std::string value;
            int t;
            while ((t = src_.need("an escape sequence")) == '-' || t == '+' || std::isdigit(t)) value += char(t);
            // Folded to upper case for the lookup, while the original case in t still decides
            // below whether the sequence ends. "r100s200T" sets the raster width to 100, then the
            // height to 200.
            int letter = std::toupper(t);
            if (!std::isalpha(t)) throw StreamError("malformed escape sequence", src_.offset() - 1);
            rtlCommand(group, letter, value, at);
            if (std::isupper(t)) return;
        }
    }

    void rtlCommand(int group, int letter, const std::string& value, uint64_t at) {
        StreamGeometry& g = summary_.geometry;
        // A missing value counts as 0. The plus sign is removed because from_chars does not accept
        // one.
        auto number = [&] { return value.empty() ? 0 : parseNumber(value[0] == '+' ? value.substr(1) : value, at); };
        // Sizes and counts the device could not take are refused where they stand.
        auto notNegative = [&](const char* what) {
            int n = number();
            if (n < 0) throw StreamError(std::string("negative ") + what + " " + value, at);
            return n;
        };
        if (group == 'r' && letter == 'S') g.rasterWidth = notNegative("raster width");
        else if (group == 'r' && letter == 'T') g.rasterHeight = notNegative("raster height");
        else if (group == 'r' && letter == 'U') {
            // The plane count comes negated: -4 for four planes.
            int n = number();
            // The range is checked before negating, so planes ends up between 1 and 16.
            if (n > -1 || n < -16) throw StreamError("plane count " + value + " (the device takes -1 to -16)", at);
            g.planes = -n;
        } else if (group == 't' && letter == 'R') g.resolution = notNegative("resolution");
        else if (group == 'b' && letter == 'M') {
            // Method 2 is the PackBits coding that unpackBits expands; no other is decoded, so
            // another value stops the reading.
            if (number() != 2) throw StreamError("compression method " + value + " is not run-length", at);
        } else if (group == 'r' && letter == 'A') {
            // The buffers below are sized from these fields, so width and plane count must come
            // before the raster start.
            if (g.rasterWidth <= 0 || g.planes <= 0 || g.planes > 16)
                throw StreamError("raster starts without a width or plane count", at);
            planes_.assign(std::size_t(g.planes), {});
            // Two bits a dot at most, and a few bytes of slack.
            planeLimit_ = (std::size_t(g.rasterWidth) * 2 + 7) / 8 + 8;
            // Taken just after the start command, before any row is read, so the handler can
            // compare the declared size with what is there.
            g.bytesLeft = src_.bytesLeft();
            handler_.startRaster(g);
            rasterStarted_ = true;
        } else if (group == 'r' && letter == 'C') {
            summary_.footer = true;
        } else if (group == 'b' && (letter == 'V' || letter == 'W')) {
            // V carries a plane with more to follow in the row, W the last plane of the row.
            transfer(letter == 'W', number(), at);
        } else {
            throw StreamError(std::string("unknown raster command *") + char(group) + value + char(letter), at);
        }
    }

    void transfer(bool lastPlane, int length, uint64_t at) {
        if (!rasterStarted_) throw StreamError("raster data before raster graphics start", at);
        // Bounds the buffer before it is allocated: at most 16777216 bytes for one transfer.
        if (length < 0 || length > (1 << 24)) throw StreamError("impossible transfer length", at);
        // plane_ is the index of the plane to fill next, so it must be below the declared count
        // before it is used as an index.
        if (plane_ >= planes_.size()) throw StreamError("more planes in a row than the header declares", at);
        src_.read(compressed_, std::size_t(length));
        try {
            // unpackBits knows no stream position, so its exception is turned into a StreamError
            // that names the escape sequence.
            unpackBits(compressed_, planes_[plane_], planeLimit_);
        } catch (const std::length_error& e) {
            throw StreamError(e.what(), at);
        }
        ++plane_;
        if (!lastPlane) return;
        // A row is handed over only when complete; with four planes declared, a W on the third is
        // refused.
        if (plane_ != planes_.size()) throw StreamError("row ends after " + std::to_string(plane_) + " planes", at);
        // The handler sees the reader's own buffers, which the next row overwrites, so it must
        // copy what it wants to keep.
        handler_.row(planes_);
        ++summary_.rows;
        plane_ = 0;
    }

    Source src_;
    StreamHandler& handler_;
    StreamSummary summary_;
    std::vector<std::vector<uint8_t>> planes_;
    std::vector<uint8_t> compressed_;
    std::size_t plane_ = 0;
    // Most bytes one plane may unpack to. A width of 1002 gives (2004 + 7) / 8 + 8 = 259.
    std::size_t planeLimit_ = 0;
    bool rasterStarted_ = false;
    bool penDown_ = false;
};

}  // namespace

// The output is replaced, not appended to, and must not be the buffer behind the input. An empty
// input gives an empty plane.
void unpackBits(std::span<const uint8_t> in, std::vector<uint8_t>& out, std::size_t limit) {
    out.clear();
    std::size_t i = 0;
    while (i < in.size()) {
        int header = static_cast<int8_t>(in[i++]);
        // The header is a signed byte: 2 means three literal bytes follow, -3 (0xFD) means the
        // next byte four times, and -128 does nothing.
        std::size_t n = header >= 0 ? std::size_t(header) + 1 : header != -128 ? std::size_t(1 - header) : 0;
        // Checked before anything is added, so the output never grows past the limit, even for a
        // short input that expands greatly.
        if (out.size() + n > limit) throw std::length_error("a plane longer than the raster width");
        if (header >= 0) {
            if (i + n > in.size()) throw std::length_error("literal run past the end of the transfer");
            out.insert(out.end(), in.begin() + long(i), in.begin() + long(i + n));
            i += n;
        } else if (header != -128) {
            if (i >= in.size()) throw std::length_error("repeat run past the end of the transfer");
            out.insert(out.end(), n, in[i++]);
        }
    }
}

StreamSummary readDeviceStream(std::istream& in, StreamHandler& handler) {
    return Reader(in, handler).run();
}

}  // namespace riphost
