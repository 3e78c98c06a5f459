// The profile request: who asks for a profile and for which printer, ink and
// media (the 861-byte record printed on the profile sheets), and the wizard that
// fills it in: its pages, lists, remembered values, summary and OK rule.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

// The 21 fields in record order.
enum class RequestField {
    BusinessName, Contact, StreetAddress, CityState, CountryZip, Phone, Fax, Email, PrinterModel, PrinterType,
    Resolution, InkType, InkSet, MediaType, InkMaker, InkBrand, InkCode, MediaMaker, MediaDescription, MediaBrand,
    MediaCode
};
inline constexpr int kRequestFieldCount = 21;

struct ProfileRequestRecord {
    static constexpr std::size_t kFieldMax = 40;  // characters per field
    static constexpr std::size_t kSize = 861;     // 21 fields of a length byte and 40 characters

    std::array<std::string, kRequestFieldCount> fields;

    std::string& operator[](RequestField f) { return fields[std::size_t(f)]; }
    const std::string& operator[](RequestField f) const { return fields[std::size_t(f)]; }

    // Each field at 41 * index: its length byte, then its characters (zeros after).
    std::array<uint8_t, kSize> toBytes() const;
    // A length byte above 40 reads as 40.
    static ProfileRequestRecord fromBytes(std::span<const uint8_t, kSize> bytes);
    bool operator==(const ProfileRequestRecord&) const = default;
};

// `text` cut to its first 40 characters (a UTF-8 sequence is never split).
std::string CutRequestField(std::string_view text);

// The control each field is edited in ("editBusinessname", "comboPrinterModel" ...).
std::string_view RequestFieldControl(RequestField field);

// The fixed and preset lists of the wizard.
std::span<const std::string_view> PrinterModelPresets();  // 96 names, some ending in a blank
std::span<const std::string_view> InkTypeItems();         // "Custom", "Pigment", "Dye", "Resin", "Toner"
std::span<const std::string_view> MediaTypeItems();       // "GLOSS", "SEMIGLOSS", "MATTE"
std::span<const std::string_view> MediaDescriptionPresets();

// The wizard's pages, in order.
inline constexpr std::array<std::string_view, 6> kWizardPages{"Information", "Your Details", "Printer Model",
                                                              "Ink/Ribbon",  "Media",        "Submit"};
inline constexpr std::string_view kWizardIntroduction =
    "This wizard is designed to allow you to enter the required information before printing out a profile sheet. "
    "\r\n\r\nThis information helps us keep track of incomming profile sheets, and to ensure that you receive your  "
    "profile as quickly as possible.";
inline constexpr std::string_view kWizardIncomplete = "Not all the required fields have been completed.";

// The resolution radio buttons and the label each one sets.
enum class RequestResolution { Draft, Normal, HiRes, Custom };
std::string_view ResolutionLabel(RequestResolution resolution);  // "DRAFT", "NORMAL", "HIRES", "CUSTOM"
// The button the wizard checks for a record's resolution: exactly "DRAFT",
// "HIRES" or "CUSTOM" check theirs; anything else "Normal".
RequestResolution ResolutionButton(std::string_view label);

// The six lists and eight contact texts the wizard remembers between runs, in
// section "InkSets" of its INI file under "<control>.Items" (the count) and
// "<control>.Items<n>", and "<control>.Text".
struct RememberedRequestValues {
    std::vector<std::string> printerModels, inkMakers, inkTypes, mediaMakers, mediaTypes, mediaDescriptions;
    std::array<std::string, 8> contact;  // the fields BusinessName .. Email

    // The lists as they start before anything was remembered.
    static RememberedRequestValues presets();
    // The remembered values of `file`; what it does not hold keeps its preset.
    static RememberedRequestValues read(const std::filesystem::path& file);
    // Throws FileError when the file cannot be written.
    void write(const std::filesystem::path& file) const;
    bool operator==(const RememberedRequestValues&) const = default;
};
// The wizard's file: "profilewiz.ini" in the user's configuration folder
// ($XDG_CONFIG_HOME/Kestrawyn, else ~/.config/Kestrawyn); empty without a home.
std::filesystem::path ProfileWizardFile();

// A typed text that the list does not hold yet is added; the list is sorted.
void AddAndSort(std::vector<std::string>& items, std::string_view typed);

// The summary of the last page: the memo's lines and whether OK may be pressed.
struct RequestSummary {
    std::vector<std::string> lines;
    bool complete = false;
};
// Without a business name or an e-mail, the one line kWizardIncomplete; else the
// twenty labelled fields (all but the ink set), each line cut to 55 characters.
RequestSummary SummariseRequest(const ProfileRequestRecord& record);

// Which pages the buttons lead to.
struct WizardNavigation {
    int page = 0;
    bool nextEnabled() const { return page < int(kWizardPages.size()) - 1; }
    bool backEnabled() const { return page > 0; }
    bool onSummary() const { return page == int(kWizardPages.size()) - 1; }
};

}  // namespace vz
