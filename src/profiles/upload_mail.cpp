// Writing the profile upload mail.
#include "profiles/upload_mail.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/shell.h"

namespace vz {

// Assembles a multipart MIME message with a text part and one Base64 attachment, stores it and
// asks the shell to open it. BuildUploadMail reads the attachment whole, gives its bytes and bare
// file name to UploadMailText, then writes the returned text; UploadMailText itself touches no
// file. The attachment is opened and read before anything is written, so one that cannot be opened
// leaves an older mail in place.
std::string UploadMailText(std::string_view sender, std::string_view uploadAddress, std::string_view message,
                           std::string_view attachmentName, std::span<const uint8_t> attachment) {
    const std::string boundary(kUploadMailBoundary);
    const std::string name(attachmentName);
    std::string mail;
    // Appends to the one shared string, so the calls below have to stand in the order the lines
    // take in the mail.
    auto line = [&mail](std::string_view text) {
        mail += text;
        mail += '\r';
    };
    line("From: " + std::string(sender));
    line("To: <" + std::string(uploadAddress) + ">");
    line("Subject: Profile Upload " + std::string(sender));
    line("Date: ");
    line("MIME-Version: 1.0");
    line("Content-Type: multipart/mixed;");
    line("\tboundary=\"" + boundary + "\"");
    line("X-Priority: 3");
    line("X-MSMail-Priority: Normal");
    line("X-Unsent: 1");
    line("X-MimeOLE: Produced By Microsoft MimeOLE V5.00.2615.200");
    line("");
    line("This is a multi-part message in MIME format.");
    line("");
    line("--" + boundary);
    line("Content-Type: text/plain;");
    line("\tcharset=\"iso-8859-1\"");
    line("Content-Transfer-Encoding: 7bit");
    line("");
    line(message);
    line("");
    line("--" + boundary);
    line("Content-Type: application/octet-stream;");
    line("\tname=\"" + name + "\"");
    line("Content-Transfer-Encoding: base64");
    line("Content-Disposition: attachment;");
    line("\tfilename=\"" + name + "\"");
    line("");
    for (const std::string& encoded : encodeBase64Lines(attachment)) mail += encoded + "\r\n";
    // Added directly instead of through line, so nothing follows the two final dashes, which mark
    // the end of the multipart body.
    mail += "\r--" + boundary + "--";
    return mail;
}

std::filesystem::path BuildUploadMail(Shell& shell, const std::filesystem::path& folder, std::string_view sender,
                                      std::string_view uploadAddress, std::string_view message,
                                      const std::filesystem::path& attachment) {
    std::ifstream in(attachment, std::ios::binary);
    if (!in) throw FileError("cannot read " + attachment.string());
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw FileError("cannot read " + attachment.string());
    const std::string mail =
        UploadMailText(sender, uploadAddress, message, attachment.filename().string(), bytes);
    const std::filesystem::path file = folder / "mimedata.eml";
    // The span only views mail's buffer. The file has to be in place before the shell is asked to
    // open it.
    writeFileAtomically(file, std::span(reinterpret_cast<const uint8_t*>(mail.data()), mail.size()), 0600);
    shell.openDocument(file.string());
    return file;
}

}  // namespace vz
