// The profile manager's model: scanning, grouping, filtering and its commands.
#include "profiles/profile_manager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>

#include "colour/profile_paths.h"
#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "profiles/profile_search.h"

namespace vz {

namespace {

// The cast matters: std::tolower and std::toupper are undefined for negative values, which a plain
// char can hold for non-ASCII bytes.
char lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }
char upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool hasExtension(const std::filesystem::path& path, std::string_view extension) {
    return equalNoCase(path.extension().string(), extension);
}

// Binary mode keeps the bytes exactly as stored, which the copies made from them depend on. An
// empty file gives an empty vector, not an error.
std::vector<uint8_t> readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError("cannot read " + path.string());
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw FileError("cannot read " + path.string());
    return bytes;
}

// The source is read completely before the write starts, so an unreadable source throws while the
// target is still untouched.
void copyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    writeFileAtomically(to, readWholeFile(from));
}

}  // namespace

// Raises the first letter of each word and lowers the rest, so "GLOSSY photo-paper" becomes
// "Glossy Photo-Paper". Filter items and tree nodes compare text exactly, so without this,
// spellings differing only in case would form separate groups. A digit uses up the word start:
// "2ND" becomes "2nd".
std::string NormaliseCategory(std::string_view value) {
    std::string out(value);
    bool startWord = true;
    for (char& c : out) {
        c = startWord ? upper(c) : lower(c);
        startWord = c == ' ' || c == '"' || c == '\'' || c == '(' || c == '-' || c == '.';
    }
    return out;
}

// Profiles keep the order of the folders and of the listing within each. Nothing removes
// duplicates, so a folder passed twice lists its profiles twice.
std::vector<ManagedProfile> ScanManagedProfiles(std::span<const std::filesystem::path> folders) {
    std::vector<ManagedProfile> found;
    for (const std::filesystem::path& folder : folders) {
        for (const std::string& path : ListProfileFiles(folder)) {
            const ProfileSearchInfo info = ReadProfileSearchInfo(path);
            if (info.profileCategory != "CLR") continue;
            ManagedProfile profile;
            profile.path = path;
            profile.groups = {NormaliseCategory(info.printerCategory), NormaliseCategory(info.mediaCategory),
                              NormaliseCategory(info.inkCategory), info.inkSetName,
                              NormaliseCategory(info.outputCategory)};
            // The ink set name is a code rather than words, so it is folded to upper case instead
            // of going through NormaliseCategory.
            std::transform(profile.groups[3].begin(), profile.groups[3].end(), profile.groups[3].begin(), upper);
            // One empty group drops the whole profile, so no tree branch or filter item has an
            // empty text.
            if (std::any_of(profile.groups.begin(), profile.groups.end(), [](const std::string& g) { return g.empty(); }))
                continue;
            const IniFile ini(path);
            profile.description =
                ini.readString("Profile Info", "Profile_Desc", std::filesystem::path(path).stem().string());
            profile.generic = info.genericProfile;
            found.push_back(std::move(profile));
        }
    }
    return found;
}

ProfileManagerModel::ProfileManagerModel(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {
    reset();
}

// Rescans the folders and puts every filter back to its first item. The filters must be rebuilt
// before fillTree, which tests each profile against them.
void ProfileManagerModel::reset() {
    profiles_ = ScanManagedProfiles(folders_);
    for (int g = 0; g < kProfileGroupCount; ++g) {
        ProfileFilter& filter = filters_[std::size_t(g)];
        // Item 0 is the entry for all profiles; preselect relies on this place. The values follow
        // in the order they are first met, each once.
        filter.items = {std::string(kAllItems[std::size_t(g)])};
        filter.selected = 0;
        for (const ManagedProfile& profile : profiles_) {
            const std::string& value = profile.groups[std::size_t(g)];
            if (std::find(filter.items.begin(), filter.items.end(), value) == filter.items.end())
                filter.items.push_back(value);
        }
    }
    fillTree();
}

// An index below 0 selects item 0 and one past the end selects the last. The upper bound cannot go
// negative, because reset leaves at least one item in each filter. The tree is rebuilt, so node
// indices obtained earlier no longer hold.
void ProfileManagerModel::selectFilter(ProfileGroup group, int index) {
    ProfileFilter& filter = filters_[std::size_t(group)];
    filter.selected = std::clamp(index, 0, int(filter.items.size()) - 1);
    fillTree();
}

// Finds the node for this text under this parent, or appends it. Comparing the parent as well
// keeps "Matte" under two printers as two nodes. Nodes are only appended while the tree is filled,
// so the returned index stays good as a parent until the next fillTree.
int ProfileManagerModel::groupNode(int parent, int level, const std::string& text) {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].parent == parent && nodes_[i].level == level && nodes_[i].text == text) return int(i);
    nodes_.push_back({parent, level, text, {}, true});
    return int(nodes_.size()) - 1;
}

// Profiles must pass all filters together. The first one adds a node for each group level and then
// its leaf; a second with the same groups adds only a leaf. Parents therefore always stand before
// their children in nodes_.
void ProfileManagerModel::fillTree() {
    nodes_.clear();
    for (const ManagedProfile& profile : profiles_) {
        bool passes = true;
        for (int g = 0; g < kProfileGroupCount; ++g)
            passes = passes && filters_[std::size_t(g)].matches(profile.groups[std::size_t(g)]);
        if (!passes) continue;
        int parent = -1;
        for (int g = 0; g < kProfileGroupCount; ++g) parent = groupNode(parent, g, profile.groups[std::size_t(g)]);
        nodes_.push_back({parent, kProfileLeafLevel, profile.description, profile.path, profile.generic});
    }
}

int ProfileManagerModel::leafCount() const {
    return int(std::count_if(nodes_.begin(), nodes_.end(),
                             [](const ProfileTreeNode& n) { return n.level == kProfileLeafLevel; }));
}

std::string ProfileManagerModel::matchingText() const {
    return "Matching Profiles: " + std::to_string(leafCount()) + " profiles found";
}

// Narrows the printer filter first, then looks for the path in the rebuilt tree, so a profile that
// the filters exclude gives -1. The result is a node index, valid until the tree is filled again.
int ProfileManagerModel::preselect(std::string_view profilePath, std::string_view printerCategory) {
    const std::string printer = NormaliseCategory(printerCategory);
    const ProfileFilter& printers = filter(ProfileGroup::Printer);
    const auto at = std::find(printers.items.begin(), printers.items.end(), printer);
    // A printer that no scanned profile names leaves the filter as it was, and so does a match on
    // item 0, which is not a printer.
    if (at != printers.items.end() && at != printers.items.begin())
        selectFilter(ProfileGroup::Printer, int(at - printers.items.begin()));
    if (profilePath.empty()) return -1;
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].level == kProfileLeafLevel && equalNoCase(nodes_[i].path, profilePath)) return int(i);
    return -1;
}

ProfileDetails DescribeProfile(const std::string& path) {
    ProfileDetails details;
    std::error_code ec;
    details.present = !path.empty() && std::filesystem::is_regular_file(path, ec);
    if (!details.present) {
        details.statusText = "No Profile Loaded.";
        return details;
    }
    details.statusText = path;
    const std::string table = ProfileDeviceLutPath(path);
    // Compiled means only that the table file exists; its contents are not examined.
    details.compiled = !table.empty() && std::filesystem::is_regular_file(table, ec);
    return details;
}

std::filesystem::path FindProfileCompiler(std::span<const std::filesystem::path> folders) {
    for (const std::filesystem::path& folder : folders) {
        // An empty folder would make the candidate a relative path, looked up in the current
        // directory. Otherwise the first folder holding the compiler wins.
        if (folder.empty()) continue;
        std::error_code ec;
        const std::filesystem::path candidate = folder / "compile-profile";
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

// Passes percentages on while the compiler runs and keeps its last four lines for the outcome.
// Success needs an exit status of 0; no status at all means it could not be run, which adds a line
// saying so.
CompileOutcome RunProfileCompiler(Shell& shell, const std::filesystem::path& compiler, const std::string& profilePath,
                                  const std::function<void(int percent)>& progress) {
    std::vector<std::string> lines;
    const std::optional<int> status =
        shell.runWithProgress(compiler.string(), {profilePath}, [&](std::string_view line) {
            // An empty line reports -1, outside the 0 to 100 range of real percentages, and is not
            // kept among the last lines.
            if (line.empty()) {
                progress(-1);
                return;
            }
            lines.emplace_back(line);
            if (lines.size() > 4) lines.erase(lines.begin());
            // The compiler's progress lines end in "NN %".
            const std::size_t percentSign = line.rfind('%');
            if (percentSign == std::string_view::npos || percentSign + 1 != line.size()) return;
            std::string_view number = line.substr(0, percentSign);
            while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
            // Walks back over the digits before the sign. For "  45 %" the trimmed text is "  45",
            // start moves from 4 to 2, and 45 is reported. With no digits, or a number too large
            // for an int, nothing is reported.
            std::size_t start = number.size();
            while (start > 0 && std::isdigit(static_cast<unsigned char>(number[start - 1]))) --start;
            int percent = 0;
            const auto [end, error] = std::from_chars(number.data() + start, number.data() + number.size(), percent);
            if (error == std::errc() && end == number.data() + number.size() && start < number.size())
                progress(std::clamp(percent, 0, 100));
        });
    CompileOutcome outcome;
    outcome.succeeded = status && *status == 0;
    for (const std::string& line : lines) outcome.lastLines += line + "\n";
    if (!status) outcome.lastLines += compiler.string() + " could not be run\n";
    return outcome;
}

// Returns the path in the folder, or nothing when replace declines; failures throw FileError. The
// order protects an existing profile: read the source, ask, move the old file to the backup, and
// only then write.
std::optional<std::filesystem::path> IntroduceProfile(
    const std::filesystem::path& source, const std::filesystem::path& folder,
    const std::function<bool(const std::filesystem::path& destination)>& replace) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw FileError("cannot create " + folder.string() + ": " + ec.message());
    const std::filesystem::path destination = folder / source.filename();
    if (std::filesystem::weakly_canonical(source, ec) == std::filesystem::weakly_canonical(destination, ec))
        return destination;  // already there: nothing to copy
    // Read first: a source that cannot be read leaves the folder as it was.
    const std::vector<uint8_t> profile = readWholeFile(source);
    // A profile without a table is still introduced; the table is copied only if its file exists.
    const std::string table = ProfileDeviceLutPath(source);
    if (std::filesystem::exists(destination, ec)) {
        if (!replace(destination)) return std::nullopt;
        std::filesystem::path backup = destination;
        backup.replace_extension(".bak");
        // Only one backup is kept, so "glossy.bak" from an earlier replacement goes first. An
        // error here is passed over, as the rename sets ec afresh.
        std::filesystem::remove(backup, ec);
        std::filesystem::rename(destination, backup, ec);
        // Stopping here keeps the existing profile from being overwritten without a backup.
        if (ec) throw FileError("cannot keep " + destination.string() + " as " + backup.string() + ": " + ec.message());
    }
    writeFileAtomically(destination, profile);
    // The table goes beside the copy under its own name, where the copy's
    // "CIECAM97LUT" (a bare name) or its ".LUT" rule finds it.
    if (!table.empty() && std::filesystem::is_regular_file(table, ec))
        copyFile(table, folder / std::filesystem::path(table).filename());
    return destination;
}

std::string ReplaceProfileQuestion(const std::filesystem::path& destination) {
    return "A Profile already exists with this name!\r" + destination.string() + "\rDo you want to replace it?";
}

// Deletes the cached files directly inside each folder, not in subfolders, and returns how many
// were really removed. A folder that cannot be opened is passed over.
int FlushCachedProfileData(std::span<const std::filesystem::path> folders) {
    int count = 0;
    for (const std::filesystem::path& folder : folders) {
        std::error_code ec;
        std::filesystem::directory_iterator it(folder, ec), end;
        // Names are gathered first and deleted afterwards, because whether a directory iterator
        // notices entries removed during the walk is unspecified.
        std::vector<std::filesystem::path> doomed;
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if ((hasExtension(it->path(), ".~fa") || hasExtension(it->path(), ".PrvBmp")) &&
                it->is_regular_file(typeError))
                doomed.push_back(it->path());
        }
        for (const std::filesystem::path& file : doomed) {
            std::error_code removeError;
            if (std::filesystem::remove(file, removeError)) ++count;
        }
    }
    return count;
}

// A value absent from the store reads as empty text, so callers cannot tell it from one stored
// empty.
ProfileServiceSettings ProfileServiceSettings::read(SettingsStore& store) {
    ProfileServiceSettings settings;
    settings.webUpdateAddress = store.readString(kProfileServiceKey, "WebUpdate").value_or("");
    settings.uploadSender = store.readString(kProfileServiceKey, "UploadSender").value_or("");
    settings.uploadAddress = store.readString(kProfileServiceKey, "UploadAddress").value_or("");
    return settings;
}

std::string WebUpdateMissingText() {
    return "No address is set for Web Update.\rThe value \"WebUpdate\" of the settings key \"" +
           std::string(kProfileServiceKey) + "\" names the page where profiles are downloaded.";
}

}  // namespace vz
