/*
 * Checks the ini dialect of IniFile: how text becomes sections and keys, how numbers are read and
 * written, and what a rewrite does to the bytes of a file. An IniFile is loaded from a path or
 * from text. Writes change it in memory; flush, or the end of the object's life, puts them on
 * disk. Several tests therefore wrap the object in braces and look at the file after them. File
 * contents are compared byte by byte, since line ends and blank lines are part of what is
 * promised.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <clocale>

#include "support/temp_folder.h"

namespace vz {
namespace {

std::string fileText(const std::filesystem::path& file) {
    auto bytes = test::readFileBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

void writeText(const std::filesystem::path& file, std::string_view text) {
    test::writeFileBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(IniFile, NamesIgnoreCaseAndValuesStayExactlyAsWritten) {
    // The value of Profile_Desc keeps its leading blank, quotes and semicolon. Lines without '='
    // are no keys and do not appear in keys().
    auto ini = IniFile::fromText(
        "[Profile Info]\r\n"
        "Profile_Desc= Gloss Vinyl \"720\" ; not a comment\r\n"
        "Key =spaced key\r\n"
        "empty=\r\n"
        "a=b=c\r\n"
        "no equals sign here\r\n"
        "\x1A\r\n"
        "[GBD]\r\n"
        "COUNT=3\r\n");
    EXPECT_EQ(ini.readString("profile info", "PROFILE_DESC", "?"), " Gloss Vinyl \"720\" ; not a comment");
    EXPECT_EQ(ini.readString("PROFILE INFO", "Key ", "?"), "spaced key");
    EXPECT_EQ(ini.readString("Profile Info", "Key", "?"), "?");  // blanks around '=' belong to the key
    EXPECT_EQ(ini.readString("Profile Info", "empty", "?"), "");
    EXPECT_EQ(ini.readString("Profile Info", "a", "?"), "b=c");
    EXPECT_EQ(ini.readString("Missing", "a", "fallback"), "fallback");
    EXPECT_EQ(ini.readInteger("gbd", "count", -1), 3);
    EXPECT_EQ(ini.keys("profile info"), (std::vector<std::string>{"Profile_Desc", "Key ", "empty", "a"}));
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Profile Info", "GBD"}));
    EXPECT_TRUE(ini.keyExists("PROFILE info", "EMPTY"));
    EXPECT_FALSE(ini.keyExists("Profile Info", "no equals sign here"));
}

TEST(IniFile, NumbersFollowTheDialect) {
    // 4294967296 is 2^32, the first value too large for 32 bits.
    auto ini = IniFile::fromText(
        "[N]\ndec=-42\nhex=0x1A\ncolour=0xFF00FF80\nplus=+7\nblank= 12 \nbad=12a\nbig=4294967296\nempty=\n"
        "f=0.8500\ng=-1.5e2\nh=.5\ncomma=0,85\nnan=nan\ninf=inf\nhuge=1e999\nyes=1\nno=0\nword=true\n");
    struct IntCase {
        const char* key;
        int32_t expected;
    };
    // 0xFF00FF80 fits in 32 bits but not in a positive int32_t, so it is taken as a bit pattern
    // and reads as -16711808. A text that is not a whole integer gives the default: "12a" is 99,
    // not 12.
    for (IntCase c : {IntCase{"dec", -42}, IntCase{"hex", 26}, IntCase{"colour", int32_t(0xFF00FF80)},
                      IntCase{"plus", 7}, IntCase{"blank", 12}, IntCase{"bad", 99}, IntCase{"big", 99},
                      IntCase{"empty", 99}, IntCase{"f", 99}, IntCase{"missing", 99}})
        EXPECT_EQ(ini.readInteger("n", c.key, 99), c.expected) << c.key;
    struct FloatCase {
        const char* key;
        double expected;
    };
    // "0,85" gives the default instead of stopping at the comma and reading 0. 1e999 overflows a
    // double and is refused like nan and inf.
    for (FloatCase c : {FloatCase{"f", 0.85}, FloatCase{"g", -150}, FloatCase{"h", 0.5}, FloatCase{"dec", -42},
                        FloatCase{"comma", 9.5}, FloatCase{"nan", 9.5}, FloatCase{"inf", 9.5},
                        FloatCase{"huge", 9.5}, FloatCase{"empty", 9.5}})
        EXPECT_EQ(ini.readFloat("n", c.key, 9.5), c.expected) << c.key;
    EXPECT_TRUE(ini.readBool("n", "yes", false));
    EXPECT_FALSE(ini.readBool("n", "no", true));
    EXPECT_TRUE(ini.readBool("n", "word", true));  // not an integer: the default
    EXPECT_FALSE(ini.readBool("n", "word", false));
}

TEST(IniFile, NumbersAreWrittenWithAPointWhateverTheLocale) {
    // A host may switch the process to a locale with a decimal comma.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale may overwrite the text it returned at its next call, so the name is copied before
    // switching.
    std::string saved = old ? old : "C";
    bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(formatFixed(0.85, 4), "0.8500");
    // The value rounds to zero, and the minus sign must go with it: "-0.0000" would be wrong.
    EXPECT_EQ(formatFixed(-0.00001, 4), "0.0000");
    EXPECT_EQ(formatFixed(-2.5, 1), "-2.5");
    EXPECT_EQ(formatGeneral(0.968), "0.968");
    EXPECT_EQ(parseIniFloat("0.8867"), 0.8867);
    // The locale belongs to the whole process and would otherwise leak into the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!switched) GTEST_LOG_(INFO) << "de_DE locale not installed; checked in the C locale only";
}

TEST(IniFile, WritesReplaceInPlaceAppendAtTheEndAndRoundTrip) {
    test::TempFolder dir;
    auto path = dir / "profile.icc";
    writeText(path, "[A]\r\nfirst=1\r\nsecond=2\r\n\r\n\r\n[B]\r\nx=old\r\n");
    {
        IniFile ini(path);
        ini.writeString("a", "FIRST", "one");   // keeps its place and spelling
        ini.writeInteger("A", "third", 3);      // new key at the end of A, before the blank lines
        ini.writeFixed("C", "g", 0.44, 4);      // new section at the end
        ini.writeFloat("b", "x", 0.968);
        ini.writeBool("C", "flag", true);
        EXPECT_TRUE(ini.modified());
        ini.flush();
        EXPECT_FALSE(ini.modified());
    }
    // A rewrite ends each section with exactly one blank line: the two after A become one, and B,
    // which had none, gets one. The CR LF line ends of the file are kept for the new lines.
    const std::string expected =
        "[A]\r\nfirst=one\r\nsecond=2\r\nthird=3\r\n\r\n[B]\r\nx=0.968\r\n\r\n[C]\r\ng=0.4400\r\nflag=1\r\n\r\n";
    EXPECT_EQ(fileText(path), expected);

    // Reading and rewriting what was written changes nothing (no growing blank lines).
    {
        IniFile again(path);
        EXPECT_EQ(again.readFloat("c", "G", 0), 0.44);
        // The value is the one already there, so the bytes must be the same whether or not the
        // file is written again.
        again.writeString("B", "x", "0.968");
    }
    EXPECT_EQ(fileText(path), expected);

    // Erasing a section and a key; an empty section is not written.
    {
        IniFile ini(path);
        ini.eraseSection("a");
        ini.deleteKey("b", "X");
        ini.writeString("d", "k", "v");
        // B has lost its only key but is still listed here; it is dropped when the text is
        // written.
        EXPECT_EQ(ini.sections(), (std::vector<std::string>{"B", "C", "d"}));
        EXPECT_FALSE(ini.sectionExists("A"));
    }
    EXPECT_EQ(fileText(path), "[C]\r\ng=0.4400\r\nflag=1\r\n\r\n[d]\r\nk=v\r\n\r\n");
}

TEST(IniFile, NewFilesUseLineFeedsAndUnchangedFilesAreNotRewritten) {
    test::TempFolder dir;
    auto path = dir / "new.ini";
    { IniFile(path).writeString("S", "k", "v"); }
    // There was no file to take line ends from, so LF is used. The temporary object saved it when
    // it was destroyed at the end of its statement.
    EXPECT_EQ(fileText(path), "[S]\nk=v\n\n");

    auto keep = dir / "keep.ini";
    // The extra blank lines are the tell-tale: a rewrite would reduce them to one, so equal bytes
    // mean the file was left alone.
    writeText(keep, "[S]\nk=v\n\n\n");
    { IniFile ini(keep); EXPECT_EQ(ini.readString("s", "k", ""), "v"); }
    EXPECT_EQ(fileText(keep), "[S]\nk=v\n\n\n");
}

TEST(IniFile, ValuesEndingInCarriageReturnsSurviveEveryRewrite) {
    test::TempFolder dir;
    for (const char* lineEnd : {"\n", "\r\n"}) {
        auto path = dir / "cr.ini";
        writeText(path, std::string("[S]") + lineEnd + "k=v" + lineEnd);
        for (int round = 0; round < 3; ++round) {
            // The file is loaded anew in each round. In a file with LF line ends "cr=one\r"
            // followed by LF would look like a CR LF line and lose its CR, so such a line is
            // written with CR LF: the reader takes one CR off and the value keeps the other.
            IniFile ini(path);
            if (round == 0) ini.writeString("S", "cr", "one\r");
            if (round == 0) ini.writeString("S", "crs", "two\r\r");
            EXPECT_EQ(ini.readString("S", "cr", ""), "one\r") << round;
            EXPECT_EQ(ini.readString("S", "crs", ""), "two\r\r") << round;
            std::string value = "v";
            value += std::to_string(round);
            ini.writeString("S", "k", value);  // a rewrite every round
        }
        // The file's own line ends stay: only the lines that end in CR get CR LF.
        EXPECT_EQ(fileText(path), std::string("[S]") + lineEnd + "k=v2" + lineEnd + "cr=one\r\r\ncrs=two\r\r\r\n" +
                                      lineEnd);
    }
}

TEST(IniFile, ARewrittenTextReadsAndRewritesTheSame) {
    // Line ends told by a later line when the first ones do not tell them (a
    // 0x1A line, a line ending in CR); the first is one the fuzzer found.
    for (std::string_view text : {std::string_view("\x1A\n\x1A\n\r\r\n\x1A\x1A\n\n"),
                                  std::string_view("x\r\r\n[S]\r\nk=v\r\n"),
                                  std::string_view("x\r\r\n[S]\nk=v\r\r\n"),
                                  std::string_view("\x1A\r\n[S]\nk=v\n")}) {
        // The first pass may tidy the text, the second must find nothing left to change.
        const std::string once = IniFile::fromText(text).text();
        EXPECT_EQ(IniFile::fromText(once).text(), once) << testing::PrintToString(std::string(text));
    }
    // The first line could belong to either kind of file. "[S]\r\n" settles it here, so the added
    // blank line is CR LF; in the next case "[S]\n" settles it and the blank line is LF.
    EXPECT_EQ(IniFile::fromText("x\r\r\n[S]\r\nk=v\r\n").text(), "x\r\r\n[S]\r\nk=v\r\n\r\n");
    EXPECT_EQ(IniFile::fromText("x\r\r\n[S]\nk=v\r\r\n").text(), "x\r\r\n[S]\nk=v\r\r\n\n");
}

TEST(IniFile, ATextWithoutAFileIsNeverWrittenAnywhere) {
    test::TempFolder dir;
    const auto here = std::filesystem::current_path();
    // The process moves into an empty folder, so a file written under an empty or relative name
    // would land there and be found at the end.
    std::filesystem::current_path(dir.path());
    {
        IniFile text = IniFile::fromText("[S]\nk=v\n");
        text.writeString("S", "k", "changed");
        // The object is destroyed at the closing brace after this failed flush, so the check of
        // the folder covers the destructor as well.
        EXPECT_THROW(text.flush(), FileError);
        EXPECT_EQ(text.text(), "[S]\nk=changed\n\n");
    }
    EXPECT_THROW(writeFileAtomically("", std::vector<uint8_t>{1}), FileError);
    std::filesystem::current_path(here);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // not even a temporary file
}

TEST(IniFile, LinesBeforeTheFirstSectionAndRepeatedSectionsSurvive) {
    auto ini = IniFile::fromText("; header\nloose=1\n[S]\na=1\n[other]\nb=2\n[s]\nc=3\n");
    EXPECT_EQ(ini.readString("", "loose", "none"), "none");  // not in any section
    EXPECT_EQ(ini.readInteger("S", "c", 0), 3);              // the repeated section continues the first
    // Loose lines stay on top, c moves up into the first [S], and the second header disappears.
    EXPECT_EQ(ini.text(), "; header\nloose=1\n[S]\na=1\nc=3\n\n[other]\nb=2\n\n");
}

TEST(IniFile, MegabyteLinesWork) {
    test::TempFolder dir;
    auto path = dir / "big.ini";
    std::string huge(3 << 20, 'x');
    // This '=' sits inside the value, well after the one that ends the key, and must come back as
    // part of it.
    huge[12345] = '=';  // only the first '=' separates
    {
        IniFile ini(path);
        ini.writeString("Big", "line", huge);
        ini.writeString("Big", "after", "small");
    }
    IniFile ini(path);
    EXPECT_EQ(ini.readString("BIG", "LINE", ""), huge);
    EXPECT_EQ(ini.readString("big", "after", ""), "small");
    EXPECT_EQ(ini.value("big", "line")->size(), huge.size());
}

TEST(IniFile, GarbageMissingOrUnreadableFilesReadAsTheirLinesOrNothing) {
    test::TempFolder dir;
    std::string garbage;
    uint32_t seed = 1;
    for (int n = 0; n < 200000; ++n) {
        // A fixed seed gives the same bytes on every run. The top byte of the state is used
        // because the low bits of such a generator repeat after a few steps.
        seed = seed * 134775813u + 1;
        garbage += char(seed >> 24);
    }
    // The line feed in front ends the last garbage line, so that [Real] starts a line of its own.
    garbage += "\n[Real]\nkey=value";  // no final line break
    writeText(dir / "garbage.ini", garbage);
    IniFile ini(dir / "garbage.ini");
    EXPECT_EQ(ini.readString("real", "key", ""), "value");
    EXPECT_EQ(ini.readInteger("nothing", "here", 5), 5);

    IniFile missing(dir / "missing.ini");
    EXPECT_TRUE(missing.sections().empty());
    EXPECT_EQ(missing.readFloat("a", "b", 1.5), 1.5);
    // A folder in place of the file reads as empty, like a missing file; the difference shows when
    // it is to be written.
    IniFile folder(dir.path());
    EXPECT_TRUE(folder.sections().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.ini"));  // reading creates nothing

    // A file that cannot be rewritten reports it on flush and keeps the old file.
    folder.writeString("a", "b", "c");
    EXPECT_THROW(folder.flush(), FileError);
}

}  // namespace
}  // namespace vz
