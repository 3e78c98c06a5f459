/*
 * Sends spool files through a SpoolFileSender and checks the queue calls, the bytes received, the
 * texts of the view and the messages shown. All tests but the last use a recording spooler, whose
 * call list shows the order of open, document, page, writes and the matching ends. A scripted
 * interaction supplies the answers to questions and a hook that runs when the sender pumps
 * messages; as run() returns only when the transfer is over, pausing and aborting are driven from
 * that hook. In these cases run() gives false when sending could not start, and true once blocks
 * have gone out, even if the job was then cut short.
 */
#include "output/spool_file_sender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/recording_spooler.h"
#include "support/cups_queue.h"
#include "support/temp_folder.h"
#include "ui/scripted_interaction.h"

namespace vz {
namespace {

using test::ScriptedInteraction;

// A linear congruential generator with a fixed seed: the bytes are the same on each run, yet vary
// enough that a lost, repeated or swapped block shows up in a comparison. The top byte is taken
// because the low bits of such a generator have short periods.
std::vector<uint8_t> pattern(std::size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = 12345;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 24);
    }
    return bytes;
}

class SpoolFileSenderTest : public ::testing::Test {
protected:
    SpoolFileSenderTest() {
        // The default is the second queue, so a test can tell index 0 ("office") from index -1
        // (the default, "test"). Error code 5 reappears in the message text as "recorded failure
        // 5".
        spooler.queues = {{"office", "Laser", "ipp://a"}, {"test", "Raw", "tofile:/x"}};
        spooler.defaultIndex = 1;
        spooler.errorCode = 5;
    }
    std::string writeFile(const std::vector<uint8_t>& bytes, const std::string& name = "job.prn") {
        const std::filesystem::path path = folder.path() / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     std::streamsize(bytes.size()));
        return path.string();
    }
    // Keeps just the block writes, in order, each with its byte count as in "write 16384".
    std::vector<std::string> writes() const {
        std::vector<std::string> out;
        for (const std::string& c : spooler.calls)
            if (c.rfind("write ", 0) == 0) out.push_back(c);
        return out;
    }

    test::TempFolder folder;
    RecordingSpooler spooler;
    ScriptedInteraction ui;
};

TEST_F(SpoolFileSenderTest, SendsTheFileUnchangedInBlocksAsOneRawDocument) {
    const std::vector<uint8_t> bytes = pattern(40000);
    SpoolFileSender sender(spooler, ui);
    EXPECT_TRUE(sender.run(writeFile(bytes), 0));
    ASSERT_EQ(spooler.documents.size(), 1u);
    EXPECT_EQ(spooler.documents[0].deviceName, "office");
    EXPECT_EQ(spooler.documents[0].documentName, "Kestrawyn");
    EXPECT_EQ(spooler.documents[0].outputFile, "");
    EXPECT_EQ(spooler.documents[0].bytes, bytes);
    EXPECT_TRUE(spooler.documents[0].ended);
    // 40000 bytes are two full blocks of 16384 and a rest of 40000 - 32768 = 7232.
    EXPECT_EQ(writes(), (std::vector<std::string>{"write 16384", "write 16384", "write 7232"}));
    EXPECT_EQ(spooler.calls.front(), "open office");
    EXPECT_EQ(spooler.calls.back(), "close");
    const SpoolFileView& v = sender.view();
    EXPECT_EQ(v.queueName, "office");
    EXPECT_EQ(v.fileName, "job.prn");
    EXPECT_EQ(v.sizeText, "0.04 Mb");
    EXPECT_EQ(v.sentText, "0.04 Mb");
    EXPECT_EQ(v.percent, 100);
    EXPECT_FALSE(v.abortVisible);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SpoolFileSenderTest, DefaultQueueIsUsedAndShownForIndexMinusOne) {
    SpoolFileSender sender(spooler, ui);
    EXPECT_TRUE(sender.run(writeFile(pattern(10)), -1));
    EXPECT_EQ(sender.view().queueName, "test");
    EXPECT_EQ(spooler.calls.front(), "open test");
}

TEST_F(SpoolFileSenderTest, AnEmptyFileMakesAnEmptyDocument) {
    SpoolFileSender sender(spooler, ui);
    EXPECT_TRUE(sender.run(writeFile({}), 0));
    // The page is still opened and closed, but no write is made for zero bytes, and the percentage
    // stays at 0 instead of reaching 100.
    EXPECT_EQ(spooler.calls, (std::vector<std::string>{"open office", "startDocument Kestrawyn", "startPage",
                                                       "endPage", "endDocument", "close"}));
    EXPECT_EQ(sender.view().sizeText, "0.00 Mb");
    EXPECT_EQ(sender.view().percent, 0);
}

TEST_F(SpoolFileSenderTest, QueueFailuresAreReportedAndGiveFalse) {
    struct Case {
        bool open, document, page;
        std::vector<std::string> calls;
    };
    // Each failure undoes just the steps that had succeeded: a failed open needs no close, a
    // failed document start only closes the queue, and a failed page start ends the document
    // without an endPage.
    for (const Case& c : {Case{true, false, false, {"open office"}},
                          Case{false, true, false, {"open office", "startDocument Kestrawyn", "close"}},
                          Case{false, false, true,
                               {"open office", "startDocument Kestrawyn", "startPage", "endDocument", "close"}}}) {
        // A fresh spooler and interaction for each case, so that calls and messages of the case
        // before don't add to the lists compared.
        RecordingSpooler s;
        s.queues = spooler.queues;
        s.errorCode = 5;
        s.failOpen = c.open;
        s.failStartDocument = c.document;
        s.failStartPage = c.page;
        ScriptedInteraction answers;
        SpoolFileSender sender(s, answers);
        EXPECT_FALSE(sender.run(writeFile(pattern(100)), 0));
        EXPECT_EQ(s.calls, c.calls);
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.messages[0].text, "Unable to Print!\r\rrecorded failure 5");
    }
}

TEST_F(SpoolFileSenderTest, AMissingQueueOrFileTouchesNoQueue) {
    SpoolFileSender sender(spooler, ui);
    // Index 7 is past the two queues. Neither this nor the missing file may leave a trace in the
    // call list, so both must be found out before the queue is opened.
    EXPECT_FALSE(sender.run(writeFile(pattern(100)), 7));
    EXPECT_FALSE(sender.run((folder.path() / "missing.prn").string(), 0));
    EXPECT_TRUE(spooler.calls.empty());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text.rfind("Unable to Print!\r\r", 0), 0u);
    EXPECT_NE(ui.messages[1].text.find("No such file or directory"), std::string::npos);
}

TEST_F(SpoolFileSenderTest, WriteFailureAsksAndRetryGoesOnWithTheNextBlock) {
    // Block 1 ends at byte 16384, within the limit; block 2 would end at 32768 and crosses it.
    // 60000 bytes need four blocks, so three recorded writes show that Abort stopped the job
    // before the last.
    spooler.failWritesAfter = 20000;
    ui.answers = {MessageAnswer::Retry, MessageAnswer::Abort};
    SpoolFileSender sender(spooler, ui);
    bool errorShown = false;
    // The flag is sampled at each change notice and latched, so the test notices the error display
    // even if it is hidden again before run() returns.
    sender.changed = [&] { errorShown = errorShown || sender.view().errorVisible; };
    EXPECT_TRUE(sender.run(writeFile(pattern(60000)), 0));
    // block 2 fails (Retry), block 3 fails (Abort); block 4 is never sent
    EXPECT_EQ(writes().size(), 3u);
    // Two questions, one for each failed block, and then the closing error message, which takes no
    // scripted answer.
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text, "There was a problem with the current print job.\rDo you wish to continue?");
    EXPECT_EQ(ui.messages[0].buttons, MessageButtons::AbortRetry);
    EXPECT_EQ(ui.messages[2].text, "Printing Error: recorded failure 5");
    EXPECT_TRUE(errorShown);
    EXPECT_EQ(sender.view().sentText, SpoolFileSender::megabytes(20000));
    EXPECT_TRUE(spooler.documents[0].ended);
}

TEST_F(SpoolFileSenderTest, AbortAnsweredNoChangesNothingAndYesStopsAfterTheBlock) {
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        RecordingSpooler s;
        s.queues = spooler.queues;
        ScriptedInteraction person;
        SpoolFileSender sender(s, person);
        person.answers = {answer};
        bool asked = false;
        // Runs inside run(), each time the sender pumps messages. The asked flag limits the abort
        // request to one; it is set before requestAbort() so that a nested pump can't ask again.
        person.onPump = [&] {
            if (!asked && sender.running()) {
                asked = true;
                sender.setPaused(true);  // Yes releases it; No leaves the transfer paused
                sender.requestAbort();
                // After No the transfer is still paused and nothing else would release it, so
                // run() would never return.
                if (answer == MessageAnswer::No) sender.setPaused(false);
            }
        };
        EXPECT_TRUE(sender.run(writeFile(pattern(100000)), 0));
        ASSERT_EQ(person.messages.size(), 1u);
        EXPECT_EQ(person.messages[0].text, "Abort Printing?");
        EXPECT_EQ(person.messages[0].buttons, MessageButtons::YesNo);
        const std::size_t sent = s.documents[0].bytes.size();
        if (answer == MessageAnswer::No) {
            EXPECT_EQ(sent, 100000u);
        } else {
            // 100000 bytes would take seven blocks; Yes lets the block already written stand and
            // sends no more.
            EXPECT_EQ(sent, SpoolFileSender::kBlockSize);
            EXPECT_FALSE(sender.paused());
        }
        EXPECT_TRUE(s.documents[0].ended);
    }
}

TEST_F(SpoolFileSenderTest, PauseWaitsPumpingMessagesUntilReleased) {
    SpoolFileSender sender(spooler, ui);
    int pausedPumps = 0;
    // The third pump pauses the transfer and already counts as the first paused one; four more
    // follow before the release. If the sender stopped pumping while paused, the release would
    // never come.
    ui.onPump = [&] {
        if (sender.running() && ui.pumps == 3) sender.setPaused(true);
        if (sender.paused() && ++pausedPumps == 5) sender.setPaused(false);
    };
    EXPECT_TRUE(sender.run(writeFile(pattern(50000)), 0));
    EXPECT_EQ(pausedPumps, 5);
    EXPECT_EQ(spooler.documents[0].bytes.size(), 50000u);
}

// Through the private scheduler of scripts/test.sh: the queue's device file
// must receive exactly the file's bytes.
TEST(SpoolFileSenderCups, FiftyMegabytesArriveByteIdentical) {
    const char* server = std::getenv("CUPS_SERVER");
    const char* out = std::getenv("VZ_CUPS_OUT");
    // Both variables are needed: the scheduler to send to and the file its queue writes. Without
    // them the test is skipped, not failed.
    if (server == nullptr || out == nullptr) GTEST_SKIP() << "no private CUPS scheduler (run scripts/test.sh)";
    test::TempFolder folder;
    // 50 MiB, that is 52428800 bytes or 3200 blocks of 16384.
    const std::vector<uint8_t> bytes = pattern(50u << 20);
    const std::filesystem::path path = folder.path() / "big.prn";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 std::streamsize(bytes.size()));
    test::CupsQueueLock queue(out);
    CupsSpooler spooler;
    ScriptedInteraction ui;
    SpoolFileSender sender(spooler, ui);
    ASSERT_TRUE(sender.run(path.string(), -1)) << (ui.messages.empty() ? "" : ui.messages[0].text);
    EXPECT_TRUE(ui.messages.empty());
    // the backend renames the finished file into place
    bool same = false;
    // A true result from run() doesn't mean the backend has finished, so the output is polled: up
    // to 1200 tries with 100 ms between them, about two minutes.
    for (int i = 0; i < 1200 && !same; ++i) {
        std::error_code ec;
        // With an error code, file_size() doesn't throw for a file not there yet but returns the
        // largest value, which can't equal the expected size. The contents are read only once the
        // size fits.
        if (std::filesystem::file_size(out, ec) == bytes.size()) {
            std::ifstream in(out, std::ios::binary);
            std::vector<uint8_t> got(bytes.size());
            in.read(reinterpret_cast<char*>(got.data()), std::streamsize(got.size()));
            same = in.gcount() == std::streamsize(got.size()) && got == bytes;
        }
        if (!same) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(same) << "the queue's output never matched the file";
}

}  // namespace
}  // namespace vz
