// Jobs through the private CUPS scheduler of scripts/test.sh, which loads the
// build's filter and PPD: a queue made as a shop makes one (install-queue.sh), and
// pictures, PDF and PostScript printed to it with lp as any program prints.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "cups_test_support.h"

namespace vz {
namespace {

// Prints real jobs by running lp, lpstat, cancel and lpadmin as child processes, and judges them
// by the device stream that arrives in a file behind the queue. Each test that runs has a queue
// named after itself, whose device is a file in its own temporary folder. A normal job goes
// through submit, then waitFor, then previewLine; the wait comes first because the stream may
// still be growing while the job is pending. The PDF and PostScript inputs are built in memory,
// and the scheduler's error log is added to failure messages or polled for an expected line.
std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A one-page PDF of WIDTH x HEIGHT points with two coloured halves.
std::string onePagePdf(int width, int height) {
    // The right half takes what the integer division leaves, so the two meet without a gap: a
    // width of 85 gives 42 and 43.
    std::string content = "1 0 0.2 rg 0 0 " + std::to_string(width / 2) + " " + std::to_string(height) +
                          " re f 0.1 0.3 1 rg " + std::to_string(width / 2) + " 0 " + std::to_string(width - width / 2) +
                          " " + std::to_string(height) + " re f\n";
    // An object's number is its place in this list plus one, so the references to 2, 3 and 4 and
    // the trailer's /Root 1 hold only in this order.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " + std::to_string(height) +
            "] /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, because the table must give the byte at which "N 0
        // obj" begins.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    std::size_t xref = pdf.size();
    // Entry 0, the head of the free list, is counted too: four objects give "0 5".
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets) {
        char line[24];
        // A cross-reference entry must be exactly 20 bytes, which is why a space stands before the
        // newline: 10 + 1 + 5 + 1 + 1 + 2.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// A green page with a yellow rectangle painted over its lower left third; 85 x 57 gives 28 x 19
// points. The program sets no page size itself, so the tests pass PageSize with the job.
std::string onePagePostScript(int width, int height) {
    return "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 " + std::to_string(width) + " " + std::to_string(height) +
           "\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n0.1 0.8 0.3 setrgbcolor 0 0 " + std::to_string(width) + " " +
           std::to_string(height) + " rectfill\n1 1 0 setrgbcolor 0 0 " + std::to_string(width / 3) + " " +
           std::to_string(height / 3) + " rectfill\nshowpage\n%%EOF\n";
}

struct CupsQueue : ::testing::Test {
    test::TempFolder dir;
    std::string queue;
    // Built from dir, so it must stay declared after it.
    std::filesystem::path out = dir / "queue.prn";
    std::string picture = (test::buildBin() / "Images" / "vezezu_test_picture.png").string();

    void SetUp() override {
        // A skip leaves SetUp with queue still empty, which tells TearDown that there is nothing
        // to delete.
        if (std::getenv("CUPS_SERVER") == nullptr) GTEST_SKIP() << "no private CUPS scheduler (run scripts/test.sh)";
        if (std::getenv("CUPS_CI_VZ_BIN") == nullptr)
            GTEST_SKIP() << "the private scheduler runs without our driver (scripts/test.sh sets CUPS_CI_VZ_BIN)";
        // Set before the script runs, so that TearDown also removes a queue whose installation
        // failed half way.
        queue = std::string("vz-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        test::CommandResult r = test::runCommand(test::sourceDir() / "scripts" / "install-queue.sh",
                                                 {queue, "file://" + out.string()}, {}, dir);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    }
    void TearDown() override {
        if (!queue.empty()) test::runProgram("lpadmin", {"-x", queue}, dir);
    }

    // Submits the file with the options; returns the job id ("queue-12").
    std::string submit(const std::filesystem::path& file, const std::vector<std::string>& options) {
        std::vector<std::string> args{"-d", queue};
        for (const std::string& o : options) args.insert(args.end(), {"-o", o});
        args.push_back(file.string());
        test::CommandResult r = test::runProgram("lp", args, dir);
        std::smatch m;
        // The id ends at the first white space, so the queue's own hyphens stay in it.
        std::regex id("request id is (\\S+)");
        if (r.exitCode != 0 || !std::regex_search(r.out, m, id)) {
            // Fatal assertions need a void function, so the failure is recorded here and the empty
            // id lets the caller stop.
            ADD_FAILURE() << "lp failed: " << r.out << r.err;
            return {};
        }
        return m[1];
    }
    bool pending(const std::string& job) {
        test::CommandResult r = test::runProgram("lpstat", {"-W", "not-completed", "-o", queue}, dir);
        // The space after the id keeps job 1 from being found in "vz-Name-12 ". Only the output is
        // searched, so an lpstat that prints nothing counts as not pending.
        return r.out.find(job + " ") != std::string::npos;
    }
    // Waits until the job has left the queue (done, failed or cancelled).
    void waitFor(const std::string& job, int seconds = 240) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (pending(job)) {
            // On a timeout this leaves waitFor only; the calling test goes on with its next line.
            ASSERT_LT(std::chrono::steady_clock::now(), until) << job << " did not finish";
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    std::string errorLog() {
        const char* folder = std::getenv("CUPS_CI_DIR");
        // Read afresh on each call, so a polling loop sees new lines.
        return folder ? text(test::readFileBytes(std::filesystem::path(folder) / "log" / "error_log")) : "";
    }
    std::string previewLine() {
        test::CommandResult r = test::preview(dir, out);
        return r.out + r.err;
    }
};

TEST_F(CupsQueue, TheSchedulerListsThePpd) {
    test::CommandResult r = test::runProgram("lpinfo", {"-m"}, dir);
    EXPECT_NE(r.out.find("vezezu/vezezu-do540.ppd Vezezu DO-540"), std::string::npos) << r.out << r.err;
}

TEST_F(CupsQueue, APictureJobPrintsTheRasterCupsMadeAsRiphostPrintsIt) {
    const std::vector<std::string> options{"ColorProfile=VEZEZU_SOL_CMYK_NORMAL", "PageSize=Custom.50x40mm"};
    std::string job = submit(picture, options);
    ASSERT_FALSE(job.empty());
    waitFor(job);
    std::string summary = previewLine();
    EXPECT_NE(summary.find("at 720 dpi, 4 planes, 4 passes"), std::string::npos) << summary;
    EXPECT_NE(summary.find("complete"), std::string::npos) << summary << errorLog();

    // CUPS rasterises a picture with imagetoraster: the same raster, run through
    // the filter by hand and printed by riphost as a PNG, gives the same stream.
    std::filesystem::path imagetoraster = "/usr/lib/cups/filter/imagetoraster";
    ASSERT_TRUE(std::filesystem::exists(imagetoraster)) << "cups-filters is not installed";
    // A CUPS filter takes its options as one argument separated by spaces; these are the ones lp
    // was given.
    std::string joined = options[0] + " " + options[1];
    test::CommandResult r = test::runCommand(imagetoraster, {"1", "user", "title", "1", joined, picture},
                                             test::filterEnvironment(dir), dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The next run in this folder writes its own stdout.txt, so the raster is copied away first.
    std::filesystem::copy_file(dir / "stdout.txt", dir / "page.ras");
    r = test::runFilter(dir, dir / "page.ras", joined, dir / "filter.prn");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<uint8_t> stream = test::readFileBytes(out);
    EXPECT_EQ(stream, test::readFileBytes(dir / "filter.prn"));
    test::RasterSize size = test::rasterToPng(dir / "page.ras", dir / "page.png");
    // rasterToPng gives a zero size unless the raster has 24 bits per pixel; riphostPrint divides
    // by the resolution, so it must not be reached then.
    ASSERT_GT(size.width, 0u);
    r = test::riphostPrint(dir, dir / "page.png", size, "VEZEZU_SOL_CMYK_NORMAL.icc", dir / "riphost.prn");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(stream, test::readFileBytes(dir / "riphost.prn"));
}

TEST_F(CupsQueue, PdfAndPostScriptPrintThroughCupsOwnRasteriser) {
    // 30 x 20 mm pages; Ghostscript renders them at the PPD's 720 dpi.
    std::string pdf = onePagePdf(85, 57), ps = onePagePostScript(85, 57);
    test::writeFileBytes(dir / "page.pdf", std::vector<uint8_t>(pdf.begin(), pdf.end()));
    test::writeFileBytes(dir / "page.ps", std::vector<uint8_t>(ps.begin(), ps.end()));
    for (const char* file : {"page.pdf", "page.ps"}) {
        // Otherwise the second file could be judged by the stream the first one left.
        std::filesystem::remove(out);
        std::string job = submit(dir / file, {"ColorProfile=VEZEZU_SOL_CMYK_OrGr_NORMAL", "PageSize=Custom.30x20mm"});
        ASSERT_FALSE(job.empty());
        waitFor(job);
        std::string summary = previewLine();
        // The OrGr profile brings its six inks with it where the driver applies a
        // profile whole; either way the stream is complete at 720 dpi.
        EXPECT_NE(summary.find("at 720 dpi"), std::string::npos) << file << ": " << summary;
        EXPECT_NE(summary.find("complete"), std::string::npos) << file << ": " << summary << errorLog();
        // The leading space keeps counts such as "200 rows" from matching.
        EXPECT_EQ(summary.find(" 0 rows"), std::string::npos) << file << ": " << summary;
    }
}

TEST_F(CupsQueue, ACancelledJobLeavesAStreamWithItsFooter) {
    // A long page, so that the job is still printing when it is cancelled.
    std::string ps = onePagePostScript(1701, 1134);
    // 1701 x 1134 points are 600 x 400 mm, the custom size given below.
    test::writeFileBytes(dir / "long.ps", std::vector<uint8_t>(ps.begin(), ps.end()));
    std::string job = submit(dir / "long.ps", {"ColorProfile=VEZEZU_SOL_CMYK_NORMAL", "PageSize=Custom.600x400mm"});
    ASSERT_FALSE(job.empty());
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    std::error_code ec;
    // exists is asked first because file_size reports an error as the largest value, which would
    // pass for a file with content.
    while (!(std::filesystem::exists(out, ec) && std::filesystem::file_size(out, ec) > 0) && pending(job)) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the job wrote nothing";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The loop also ends when the job is gone, and then there would be nothing to cancel.
    ASSERT_TRUE(pending(job)) << "the job ended before it could be cancelled";
    test::CommandResult r = test::runProgram("cancel", {job}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    waitFor(job);
    // CUPS calls the job cancelled at once; the filter ends its stream after that.
    std::vector<uint8_t> stream;
    // Waits up to 30 seconds. The assignment keeps the last bytes read, so the check below judges
    // what the loop saw.
    for (int i = 0; i < 300 && !test::endsWithFooter(stream = test::readFileBytes(out)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(test::endsWithFooter(stream)) << stream.size() << " bytes\n" << errorLog();
    std::string summary = previewLine();
    EXPECT_NE(summary.find("complete"), std::string::npos) << summary;
}

TEST_F(CupsQueue, ABadOptionFailsTheJobWithAnErrorLine) {
    std::string job = submit(picture, {"InkSet=Rainbow", "PageSize=Custom.20x20mm"});
    ASSERT_FALSE(job.empty());
    // CUPS stops a job whose filter failed and keeps it, with the filter's line as
    // its status.
    std::string line = "[Job " + job.substr(job.rfind('-') + 1) + "] unknown ink set";
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // waitFor would not do here, since a stopped job stays among the unfinished ones. The log
    // names a job by its number alone: "vz-Name-12" is looked for as "[Job 12]".
    while (errorLog().find(line) == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "no error line\n" << errorLog();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    test::CommandResult r = test::runProgram("lpstat", {"-l", "-o", queue}, dir);
    EXPECT_NE(r.out.find("Status: unknown ink set \"Rainbow\""), std::string::npos) << r.out;
    std::error_code ec;
    // A missing file and an empty one both count as nothing printed.
    EXPECT_EQ(std::filesystem::exists(out, ec) ? std::filesystem::file_size(out, ec) : 0u, 0u);
}

}  // namespace
}  // namespace vz
