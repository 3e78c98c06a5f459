// The profile manager's model: the colour profiles of the profile folders in a
// tree grouped by printer, media, ink, ink set and resolution, the five filters
// over it, the preselection of the current profile, what the detail area shows,
// and the commands (compile, introduce a new profile, flush cached data).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

class SettingsStore;
class Shell;

// Category words as the manager shows them: lower case, then upper case for the
// first character and for every character after a blank, '"', '\'', '(', '-' or
// '.': "VEZEZU_SOL" -> "Vezezu_sol", "semi-gloss paper" -> "Semi-Gloss Paper".
std::string NormaliseCategory(std::string_view value);

// The five groupings, in tree order; also the five filter lists.
enum class ProfileGroup { Printer = 0, Media = 1, Ink = 2, InkSet = 3, Resolution = 4 };
inline constexpr int kProfileGroupCount = 5;

// One listable profile: a "CLR" file whose five categories are all non-empty.
struct ManagedProfile {
    std::string path;
    std::array<std::string, kProfileGroupCount> groups;  // normalised; the ink set upper-cased
    std::string description;                               // "Profile_Desc", else the file name without extension
    bool generic = true;                                   // "Generic_Profile"
};

// The listable profiles of `folders`, folder after folder, each folder in the
// order ListProfileFiles gives; other files are left out without a message.
std::vector<ManagedProfile> ScanManagedProfiles(std::span<const std::filesystem::path> folders);

// One drop-down filter: its first item matches every profile.
struct ProfileFilter {
    std::vector<std::string> items;
    int selected = 0;
    bool matches(std::string_view value) const { return selected <= 0 || items[std::size_t(selected)] == value; }
};

// A node of the tree: groups at levels 0..4, profile leaves at level 5. Nodes
// are kept in creation order; a parent always comes before its children.
struct ProfileTreeNode {
    int parent = -1;  // index into the node list; -1 for a printer node
    int level = 0;
    std::string text;
    std::string path;  // leaves only
    bool generic = true;
};
inline constexpr int kProfileLeafLevel = 5;

class ProfileManagerModel {
public:
    explicit ProfileManagerModel(std::vector<std::filesystem::path> folders);

    // Rescans the folders, refills the filters (first items selected) and the tree.
    void reset();

    static constexpr std::array<std::string_view, kProfileGroupCount> kAllItems{
        "All Printers", "All Media", "All Inks", "All InkSets", "All Resolutions"};
    const ProfileFilter& filter(ProfileGroup group) const { return filters_[std::size_t(group)]; }
    // Selects item `index` of a filter (clamped to the list) and refills the tree.
    void selectFilter(ProfileGroup group, int index);

    const std::vector<ProfileTreeNode>& nodes() const { return nodes_; }
    int leafCount() const;
    // "Matching Profiles: %d profiles found"
    std::string matchingText() const;

    // The printer filter takes the normalised `printerCategory` when the list
    // holds it beyond its first item (the tree is refilled); then the first leaf
    // whose path equals `profilePath` without regard to case: its index, or -1.
    int preselect(std::string_view profilePath, std::string_view printerCategory);

private:
    void fillTree();
    int groupNode(int parent, int level, const std::string& text);

    std::vector<std::filesystem::path> folders_;
    std::vector<ManagedProfile> profiles_;
    std::array<ProfileFilter, kProfileGroupCount> filters_;
    std::vector<ProfileTreeNode> nodes_;
};

// What the detail area shows for a selected path (empty for a group node).
struct ProfileDetails {
    bool present = false;    // the file exists: Select and Compile are enabled
    bool compiled = false;   // its device lookup table exists
    std::string statusText;  // the path, or "No Profile Loaded."
};
ProfileDetails DescribeProfile(const std::string& path);

// The profile compiler "compile-profile": the first of `folders` that holds it;
// empty when none does.
std::filesystem::path FindProfileCompiler(std::span<const std::filesystem::path> folders);
inline constexpr std::string_view kCompilerMissingText = "Unable to locate compile-profile";

// Runs `compiler` with the profile's path as its one argument and waits for it;
// `progress` gets the percentage of every progress line the compiler writes (and
// -1 while nothing new comes). The last lines it wrote, for a message, and
// whether it succeeded.
struct CompileOutcome {
    bool succeeded = false;
    std::string lastLines;
};
CompileOutcome RunProfileCompiler(Shell& shell, const std::filesystem::path& compiler, const std::string& profilePath,
                                  const std::function<void(int percent)>& progress);

// "Introduce New Profile": copies `source` into `folder` (created when missing),
// with its device lookup table when it has one. An existing profile of that name
// is kept as ".bak" (an older ".bak" goes) when `replace` (given the
// destination) says yes; no: nothing is copied and nullopt comes back. The
// destination's path. Throws FileError when a copy fails.
std::optional<std::filesystem::path> IntroduceProfile(
    const std::filesystem::path& source, const std::filesystem::path& folder,
    const std::function<bool(const std::filesystem::path& destination)>& replace);
// "A Profile already exists with this name!\r<destination>\rDo you want to replace it?"
std::string ReplaceProfileQuestion(const std::filesystem::path& destination);

// "Flush Cached Data": deletes the "*.~fa" and "*.PrvBmp" files of `folders`
// (extensions in any case); how many went.
int FlushCachedProfileData(std::span<const std::filesystem::path> folders);

// Where the manager's outside services are: the profile download page of "Web
// Update", and the profile upload mail's sender and address. Kept in the settings
// store under kProfileServiceKey; none is built in, an empty one is not set.
inline constexpr std::string_view kProfileServiceKey = "\\software\\Kestrawyn\\Profile Service";
struct ProfileServiceSettings {
    std::string webUpdateAddress;  // value "WebUpdate"
    std::string uploadSender;      // value "UploadSender": "\"Name\" <address>"
    std::string uploadAddress;     // value "UploadAddress"

    static ProfileServiceSettings read(SettingsStore& store);
};

// Everything the manager window works on.
struct ProfileManagerSetup {
    std::vector<std::filesystem::path> folders;          // scanned in this order
    std::filesystem::path userFolder;                    // where "Introduce New Profile" copies to
    std::vector<std::filesystem::path> compilerFolders;  // where compile-profile is looked for
    std::string webUpdateAddress;                        // empty: not set
};
// "Web Update" without an address: where to set one.
std::string WebUpdateMissingText();

}  // namespace vz
