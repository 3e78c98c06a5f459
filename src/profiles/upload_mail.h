// The profile upload mail: a prepared, unsent message to the maker with the
// measured profile sheet's file attached, handed to the desktop's mail program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vz {

class Shell;

// The mail's boundary text.
inline constexpr std::string_view kUploadMailBoundary = "----=_NextPart_000_003F_01C0433F.CFDDE3C0";

// The whole message: the header and text part with lines ending in a carriage
// return alone, the attachment in Base64 lines of 60 characters ending in
// carriage return and line feed, and the closing boundary without a line end.
// `message` keeps its own "\r\n" line breaks.
std::string UploadMailText(std::string_view sender, std::string_view uploadAddress, std::string_view message,
                           std::string_view attachmentName, std::span<const uint8_t> attachment);

// Writes "mimedata.eml" into `folder` (replacing an older one; FileError when the
// attachment cannot be read or the file written) and opens it with the desktop's
// program for it. The file's path; whether it opened is not reported.
std::filesystem::path BuildUploadMail(Shell& shell, const std::filesystem::path& folder, std::string_view sender,
                                      std::string_view uploadAddress, std::string_view message,
                                      const std::filesystem::path& attachment);

}  // namespace vz
