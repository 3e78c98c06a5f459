// The profile request record, the wizard's lists, its remembered values and summary.
#include "profiles/profile_request.h"

#include <algorithm>

#include "platform/ini_file.h"
#include "platform/settings_store.h"

namespace vz {

namespace {

// One section holds everything the wizard remembers, the lists as well as the contact values,
// whatever its name suggests. Changing it would make values already saved unreadable.
constexpr std::string_view kSection = "InkSets";

// The trailing blanks of some entries are part of the text. AddAndSort compares exactly, so
// "MIMAKI JV4" typed without the blank joins the list as a second entry.
constexpr std::array<std::string_view, 96> kPrinterModels{
    "ACCUPLOT 3800", "ACCUPLOT 4300", "AUTOTYPE ASPECT SERIES ", "CALCOMP CRYSTALJET ", "CALCOMP TECHJET 500 ",
    "CANON BJC-8500", "CANON BJ-W9000", "COLORSPAN DISPLAYMAKER ESPRIT ",
    "COLORSPAN DISPLAYMAKER FABRIJET XII ", "COLORSPAN DISPLAYMAKER MACH 12 ",
    "COLORSPAN DISPLAYMAKER SERIES XII ", "CONDÉ WF3600", "DURST LAMBDA ", "ENCAD CHROMA 24", "ENCAD NOVACUT",
    "ENCAD NOVAJET 500", "ENCAD NOVAJET 505", "ENCAD NOVAJET 600", "ENCAD NOVAJET 600E", "ENCAD NOVAJET 630",
    "ENCAD NOVAJET 700", "ENCAD NOVAJET 736", "ENCAD NOVAJET 750", "ENCAD NOVAJET 850", "ENCAD NOVAJET 880",
    "ENCAD NOVAJET I", "ENCAD NOVAJET II", "ENCAD NOVAJET III", "ENCAD NOVAJET IV", "ENCAD NOVAJET PRO",
    "ENCAD NOVAJET PRO 50", "ENCAD NOVAJET PRO 600", "ENCAD NOVAJET PRO 600E", "EPSON STYLUS COLOR 3000 ",
    "EPSON STYLUS PRO 5000 ", "EPSON STYLUS PRO 5500 ", "EPSON STYLUS PRO 7000/7500 ",
    "EPSON STYLUS PRO 9000/9500 ", "EPSON STYLUS PRO 10000 ", "EPSON STYLUS PRO 10000CF ", "FUJI CPP-54 ",
    "GRAPHTEC JX1060", "GRAPHTEC JX1130", "GRAPHTEC JX2000", "GRAPHTEC JX2100", "GRAPHTEC JX2150",
    "HP DESIGNJET 1050C/1055CM", "HP DESIGNJET 2000CP/2500CP/2800CP ", "HP DESIGNJET 3000CP/3500CP/3800CP ",
    "HP DESIGNJET 350C/650C ", "HP DESIGNJET 430", "HP DESIGNJET 500 ", "HP DESIGNJET 5000",
    "HP DESIGNJET 800 ", "HP DESINGJET 750C/755CM ", "INCA EAGLE ", "MIMAKI JV-1300 ", "MIMAKI JV2-130 ",
    "MIMAKI JV2-180 ", "MIMAKI JV2-130II ", "MIMAKI JV2-160II ", "MIMAKI JV2-180II", "MIMAKI JV4 ",
    "MIMAKI JV-900 ", "MIMAKI TIJ-50 ", "MIMAKI TX2-1600 ", "MUTOH HJ600", "MUTOH PHASER600", "MUTOH RJ4100",
    "MUTOH RJ6100", "MUTOH RJ8000", "NUR FRESCO SERIES ", "NUR SALSA SERIES ", "OYO TECHSTYLER ",
    "PRISMJET 38", "PRISMJET 46", "PRISMJET 62", "VEZEZU CJ400", "VEZEZU CJ500", "VEZEZU CJ42", "VEZEZU CJ52",
    "VEZEZU FJ42", "VEZEZU FJ52", "VEZEZU FJ400", "VEZEZU FJ500", "VEZEZU FJ600", "VEZEZU PC12", "VEZEZU PC50",
    "VEZEZU PC60", "VEZEZU PC600", "VEZEZU DO", "VEZEZU DO500", "SCITEX SPRINTER ", "SELEX SG-950 ",
    "XEROX 8900 SERIES", "ZBE CHROMIRA "
};

constexpr std::array<std::string_view, 5> kInkTypes{"Custom", "Pigment", "Dye", "Resin", "Toner"};
constexpr std::array<std::string_view, 3> kMediaTypes{"GLOSS", "SEMIGLOSS", "MATTE"};
constexpr std::array<std::string_view, 17> kMediaDescriptions{
    "Acrylic",          "Banner",        "Canvas",     "Cloth",         "Cotton",          "Foam",
    "Paper - Gloss",    "Paper - Hi-Gloss", "Paper - Matte", "Paper - Semi-Gloss", "Polyester", "Silk",
    "Tarpaulin",        "Vinyl - Clear", "Vinyl - Gloss", "Vinyl - Matte", "Wet Strength Bond"};

// Indexed by the numeric value of RequestField, so the order here must follow that enum. The
// leading names also build the keys of the saved contact values; reordering them would make read()
// look under other keys than the ones an earlier write() used.
constexpr std::array<std::string_view, kRequestFieldCount> kControls{
    "editBusinessname", "editcontact",    "editaddress1",   "editaddress2",    "editcity",
    "editphone",        "editfax",        "editemail",      "comboPrinterModel", "label_prntype",
    "label_Res",        "comboInkType",   "editinkset",     "combomediatype",  "comboinkmaker",
    "editinkbrand",     "editinkcode",    "combomediamaker", "combomediadesc", "editmediabrand",
    "editmediacode"};

// The summary's labels, 14 characters and a tab, for every field but the ink set.
constexpr std::array<std::pair<std::string_view, RequestField>, 20> kSummaryLines{{
    {"Name          \t", RequestField::BusinessName},  {"Contact       \t", RequestField::Contact},
    {"Address       \t", RequestField::StreetAddress}, {"Address       \t", RequestField::CityState},
    {"City,Zip      \t", RequestField::CountryZip},    {"Phone         \t", RequestField::Phone},
    {"Fax           \t", RequestField::Fax},           {"Email         \t", RequestField::Email},
    {"Printer       \t", RequestField::PrinterModel},  {"PrnType       \t", RequestField::PrinterType},
    {"Resolution    \t", RequestField::Resolution},    {"InkType       \t", RequestField::InkType},
    {"MediaType     \t", RequestField::MediaType},     {"InkMaker      \t", RequestField::InkMaker},
    {"InkBrand      \t", RequestField::InkBrand},      {"InkCode       \t", RequestField::InkCode},
    {"MediaMaker    \t", RequestField::MediaMaker},    {"MediaDesc     \t", RequestField::MediaDescription},
    {"MediaBrand    \t", RequestField::MediaBrand},    {"MediaCode     \t", RequestField::MediaCode},
}};

// `text` cut to at most `max` bytes without splitting a UTF-8 sequence.
std::string cutText(std::string_view text, std::size_t max) {
    if (text.size() <= max) return std::string(text);
    // The byte at the cut decides: while it is a continuation byte (10xxxxxx) the cut moves back
    // to the start of that character. "CONDÉ" has 6 bytes; with a maximum of 5 the cut falls on
    // the second byte of "É", steps back to 4 and leaves "COND".
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

std::vector<std::string> strings(std::span<const std::string_view> items) {
    return std::vector<std::string>(items.begin(), items.end());
}

// The lists the wizard remembers, with their controls.
template <typename Values>
auto rememberedLists(Values& v) {
    // The pairs point into `v`, which must outlive the array. Both read() and write() loop over
    // this table, so a list added here is loaded and saved without further code; the control name
    // becomes the prefix of its keys.
    return std::array{std::pair{std::string_view("comboPrinterModel"), &v.printerModels},
                      std::pair{std::string_view("comboinkmaker"), &v.inkMakers},
                      std::pair{std::string_view("comboInkType"), &v.inkTypes},
                      std::pair{std::string_view("combomediamaker"), &v.mediaMakers},
                      std::pair{std::string_view("combomediatype"), &v.mediaTypes},
                      std::pair{std::string_view("combomediadesc"), &v.mediaDescriptions}};
}

}  // namespace

// Each field has a fixed slot of kFieldMax + 1 bytes: a length byte, then the text without a
// terminator. "Dye" is stored as 3, 'D', 'y', 'e', and the rest of the slot stays zero because the
// array starts zeroed. Cutting the text first keeps it from running into the next slot.
std::array<uint8_t, ProfileRequestRecord::kSize> ProfileRequestRecord::toBytes() const {
    std::array<uint8_t, kSize> bytes{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string text = CutRequestField(fields[i]);
        uint8_t* at = bytes.data() + i * (kFieldMax + 1);
        at[0] = uint8_t(text.size());
        std::copy(text.begin(), text.end(), at + 1);
    }
    return bytes;
}

ProfileRequestRecord ProfileRequestRecord::fromBytes(std::span<const uint8_t, kSize> bytes) {
    ProfileRequestRecord record;
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        const uint8_t* at = bytes.data() + i * (kFieldMax + 1);
        // A length byte above kFieldMax is limited to the slot, so a damaged record cannot pull in
        // bytes of the next field or read past the end.
        record.fields[i].assign(reinterpret_cast<const char*>(at + 1), std::min<std::size_t>(at[0], kFieldMax));
    }
    return record;
}

// The limit counts bytes, not characters, so accented text fits fewer letters. toBytes() applies
// the same cut, which means text already cut here is stored unchanged.
std::string CutRequestField(std::string_view text) { return cutText(text, ProfileRequestRecord::kFieldMax); }

std::string_view RequestFieldControl(RequestField field) { return kControls[std::size_t(field)]; }

std::span<const std::string_view> PrinterModelPresets() { return kPrinterModels; }
std::span<const std::string_view> InkTypeItems() { return kInkTypes; }
std::span<const std::string_view> MediaTypeItems() { return kMediaTypes; }
std::span<const std::string_view> MediaDescriptionPresets() { return kMediaDescriptions; }

// Normal leaves the switch to share the last return, which also answers for a value outside the
// enum.
std::string_view ResolutionLabel(RequestResolution resolution) {
    switch (resolution) {
        case RequestResolution::Draft: return "DRAFT";
        case RequestResolution::HiRes: return "HIRES";
        case RequestResolution::Custom: return "CUSTOM";
        case RequestResolution::Normal: break;
    }
    return "NORMAL";
}

// The inverse of ResolutionLabel for its four labels. The match is exact, so "hires" or an empty
// label selects Normal.
RequestResolution ResolutionButton(std::string_view label) {
    if (label == "DRAFT") return RequestResolution::Draft;
    if (label == "HIRES") return RequestResolution::HiRes;
    if (label == "CUSTOM") return RequestResolution::Custom;
    return RequestResolution::Normal;
}

// The ink maker and media maker lists have no presets and are not filled here, nor are the contact
// values.
RememberedRequestValues RememberedRequestValues::presets() {
    RememberedRequestValues v;
    v.printerModels = strings(kPrinterModels);
    v.inkTypes = strings(kInkTypes);
    v.mediaTypes = strings(kMediaTypes);
    v.mediaDescriptions = strings(kMediaDescriptions);
    return v;
}

RememberedRequestValues RememberedRequestValues::read(const std::filesystem::path& file) {
    RememberedRequestValues v = presets();
    if (file.empty()) return v;
    const IniFile ini(file);
    for (auto [control, list] : rememberedLists(v)) {
        const std::string countKey = std::string(control) + ".Items";
        // A list without a count key was never saved and keeps its presets. A saved count of 0 is
        // different: it replaces the presets with an empty list.
        if (!ini.keyExists(kSection, countKey)) continue;
        // The limits make a negative count an empty list and keep a damaged one from driving a
        // huge loop. With "comboInkType.Items" at 2, the entries come from "comboInkType.Items0"
        // and "comboInkType.Items1"; a missing entry is read as an empty string.
        const int32_t count = std::clamp(ini.readInteger(kSection, countKey, 0), 0, 10000);
        list->clear();
        for (int32_t i = 0; i < count; ++i)
            list->push_back(ini.readString(kSection, countKey + std::to_string(i), ""));
    }
    for (std::size_t i = 0; i < v.contact.size(); ++i)
        v.contact[i] = ini.readString(kSection, std::string(kControls[i]) + ".Text", "");
    return v;
}

void RememberedRequestValues::write(const std::filesystem::path& file) const {
    // read() answers an empty path with the presets, but here it is an error, since the values
    // would otherwise be lost without notice.
    if (file.empty()) throw FileError("there is no folder for the wizard's remembered values");
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    IniFile ini(file);
    // Erased first because a list may have become shorter: going from 5 entries to 3 would
    // otherwise leave "Items3" and "Items4" behind. Other keys in this section go as well.
    ini.eraseSection(kSection);
    RememberedRequestValues copy = *this;
    for (auto [control, list] : rememberedLists(copy)) {
        const std::string countKey = std::string(control) + ".Items";
        // Written even for an empty list, since read() takes a missing count as a reason to use
        // the presets.
        ini.writeInteger(kSection, countKey, int64_t(list->size()));
        for (std::size_t i = 0; i < list->size(); ++i)
            ini.writeString(kSection, countKey + std::to_string(i), (*list)[i]);
    }
    for (std::size_t i = 0; i < contact.size(); ++i)
        ini.writeString(kSection, std::string(kControls[i]) + ".Text", contact[i]);
    ini.flush();
}

// An empty root is passed on as an empty path rather than turned into a relative one, so read()
// and write() can recognise that there is no folder.
std::filesystem::path ProfileWizardFile() {
    const std::filesystem::path root = FileSettingsStore::defaultRoot();
    return root.empty() ? root : root / "Kestrawyn" / "profilewiz.ini";
}

// Duplicates are found by exact, case-sensitive comparison. The sort runs even when nothing is
// added, so typing "Dye" into the preset ink types adds no entry but still moves "Dye" ahead of
// "Pigment". Order is by byte value, with capitals before small letters.
void AddAndSort(std::vector<std::string>& items, std::string_view typed) {
    if (!typed.empty() && std::find(items.begin(), items.end(), typed) == items.end()) items.emplace_back(typed);
    std::sort(items.begin(), items.end());
}

RequestSummary SummariseRequest(const ProfileRequestRecord& record) {
    RequestSummary summary;
    // Only the business name and the email are required. Without either, the single line is the
    // notice and `complete` is not set, so callers must check it before treating the lines as a
    // summary.
    if (record[RequestField::BusinessName].empty() || record[RequestField::Email].empty()) {
        summary.lines = {std::string(kWizardIncomplete)};
        return summary;
    }
    // The limit of 55 bytes includes the label, whose 14 characters and tab take 15, so 40 bytes
    // are left for the value. Empty fields still get their line, which keeps the layout the same
    // for every complete request.
    for (const auto& [label, field] : kSummaryLines)
        summary.lines.push_back(cutText(std::string(label) + record[field], 55));
    summary.complete = true;
    return summary;
}

}  // namespace vz
