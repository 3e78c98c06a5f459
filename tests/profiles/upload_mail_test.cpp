// The profile upload mail: its exact lines, its Base64 attachment, and a mail
// reader's view of it (Python's email package).
#include "profiles/upload_mail.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/atomic_file.h"
#include "platform/shell.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

// Checks the mail from two sides: first the text UploadMailText returns, compared with literals,
// then the file BuildUploadMail writes, parsed by Python. The literals fix an uneven mix of line
// ends, with a lone CR after header lines and CRLF after Base64 lines, so tidying them breaks the
// first test. RecordingShell notes the request to open the mail, which the second test then
// compares. That test needs python3 to be runnable.
TEST(UploadMail, WritesTheHeaderPartsAndBase64Lines) {
    std::vector<uint8_t> bytes(46);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
    const std::string mail = UploadMailText("\"Sales\" <sales@example.org>", "upload@example.org",
                                            "Line one\r\nLine two", "SHEET.BIN", bytes);
    // The header declares the boundary as it stands here. Each part is introduced by it with two
    // more dashes in front, and the end of the mail has two dashes on both sides.
    const std::string b = "----=_NextPart_000_003F_01C0433F.CFDDE3C0";
    const std::string head =
        "From: \"Sales\" <sales@example.org>\rTo: <upload@example.org>\r"
        "Subject: Profile Upload \"Sales\" <sales@example.org>\rDate: \rMIME-Version: 1.0\r"
        "Content-Type: multipart/mixed;\r\tboundary=\"" + b + "\"\rX-Priority: 3\rX-MSMail-Priority: Normal\r"
        "X-Unsent: 1\rX-MimeOLE: Produced By Microsoft MimeOLE V5.00.2615.200\r\r"
        "This is a multi-part message in MIME format.\r\r--" + b + "\rContent-Type: text/plain;\r"
        "\tcharset=\"iso-8859-1\"\rContent-Transfer-Encoding: 7bit\r\rLine one\r\nLine two\r\r--" + b +
        "\rContent-Type: application/octet-stream;\r\tname=\"SHEET.BIN\"\rContent-Transfer-Encoding: base64\r"
        "Content-Disposition: attachment;\r\tfilename=\"SHEET.BIN\"\r\r";
    // An assertion that stops the test, because everything below is cut at the length of head and
    // would be meaningless after a mismatch.
    ASSERT_EQ(mail.substr(0, head.size()), head);
    const std::string rest = mail.substr(head.size());
    // 45 bytes make one line of 60 characters; the 46th a line of 4 ending in "=="
    const std::size_t first = rest.find("\r\n");
    EXPECT_EQ(first, 60u);
    const std::string second = rest.substr(62, rest.find("\r\n", 62) - 62);
    EXPECT_EQ(second.size(), 4u);
    EXPECT_EQ(second.substr(2), "==");
    // The second line starts at 62, after 60 characters and CRLF, and takes 4 characters and
    // another CRLF, hence 62 + 6. Comparing the whole remainder also proves that nothing follows
    // the closing boundary.
    EXPECT_EQ(rest.substr(62 + 6), "\r--" + b + "--");
}

TEST(UploadMail, AMailReaderSeesTheTextAndTheAttachment) {
    test::TempFolder folder;
    std::vector<uint8_t> bin(1000);
    // i * 131 alone would repeat every 256 bytes. The shifted term makes the blocks differ, so a
    // lost or swapped block shows up.
    for (std::size_t i = 0; i < bin.size(); ++i) bin[i] = uint8_t((i * 131) ^ (i >> 3));
    test::writeFileBytes(folder / "VINYL01.BIN", bin);
    RecordingShell shell;
    const std::filesystem::path mail = BuildUploadMail(shell, folder.path(), "\"Sales\" <sales@example.org>",
                                                       "upload@example.org", "Profile sheet\r\nVinyl 01",
                                                       folder / "VINYL01.BIN");
    EXPECT_EQ(mail, folder / "mimedata.eml");
    EXPECT_EQ(shell.requests, (std::vector<RecordingShell::Request>{{"open", {mail.string()}}}));
    const std::filesystem::path script = folder / "check.py";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // script before Python opens it.
    std::ofstream(script) << R"(import email, email.policy, sys
msg = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
assert msg.is_multipart(), 'not multipart'
assert not msg.defects, msg.defects
assert msg['To'].addresses[0].addr_spec == 'upload@example.org', msg['To']
assert msg['X-Unsent'] == '1'
parts = list(msg.iter_parts())
assert len(parts) == 2, len(parts)
assert parts[0].get_content_type() == 'text/plain'
assert 'Vinyl 01' in parts[0].get_content(), parts[0].get_content()
assert parts[1].get_filename() == 'VINYL01.BIN', parts[1].get_filename()
assert parts[1].get_content() == open(sys.argv[2], 'rb').read(), 'attachment differs'
)";
    // A failed assert in the script ends Python with a non-zero exit code, so 0 means that every
    // check passed.
    EXPECT_EQ(runProgram("python3", {script.string(), mail.string(), (folder / "VINYL01.BIN").string()}), 0);
    EXPECT_THROW(BuildUploadMail(shell, folder.path(), "s", "a", "m", folder / "missing.BIN"), FileError);
}

}  // namespace
}  // namespace vz
