/*
 * Maps process names of programs that are not browsers to a display name and a category, and
 * guesses a category from the window title when the name is not in the table. Both lookups rest on
 * tables built once, on the first call, and held through pointers that are never deleted. The
 * program table is filled through AppTableBuilder: each category gets a callable that inserts
 * every process name of one program under that category. classify_app normalises the process name
 * and takes the table entry when there is one. Otherwise it pairs a capitalised name, or "Unknown
 * App" for an empty one, with the keyword category of the title.
 */
#include "tracker/parser/app_rules.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "common/text.hpp"
#include "tracker/parser/categories.hpp"
#include "tracker/parser/keyword_matcher.hpp"
#include "tracker/parser/process_names.hpp"
#include "tracker/parser/site_texts.hpp"

namespace quorlane::tracker::parser {
namespace {

using AppTable = std::unordered_map<std::string_view, KnownApp>;

// Adds each process name of one program; a name listed twice is a table bug and aborts.
class AppTableBuilder {
 public:
  // Only keeps a reference, so the table must outlive the builder and every callable made by in().
  explicit AppTableBuilder(AppTable& table) : table_(table) {}
  // Returns a callable bound to one category; it captures this builder, so it can only be used
  // while the builder lives, as it is inside build_app_table.
  [[nodiscard]] auto in(std::string_view category) {
    return [this, category](std::string_view app_name,
                            std::initializer_list<std::string_view> process_names) {
      // Keys are views of the string literals in the calls, which have static storage, so the
      // views held by the table stay valid for the life of the process.
      for (const std::string_view name : process_names) {
        // emplace leaves an existing key untouched and reports false; aborting then keeps a second
        // listing from being dropped unnoticed, so "code" listed under two programs would stop the
        // process on the first call to known_apps.
        if (!table_.emplace(name, KnownApp{app_name, category}).second) std::abort();
      }
    };
  }

 private:
  AppTable& table_;
};

// Returns a heap table whose only owner is the static pointer in known_apps. Keys are exact
// normalised process names, so a name matches only as a whole: "st" finds the Terminal entry only
// for a process named exactly "st".
AppTable* build_app_table() {
  auto* table = new AppTable;
  // Reserving more slots than the names listed below keeps the table from rehashing while it is
  // filled.
  table->reserve(400);
  AppTableBuilder builder(*table);
  // One inserter per category; each call below gives a display name and every process name that
  // shows it.
  const auto core = builder.in(category::kCoreWork);
  const auto ai = builder.in(category::kAiLlms);
  const auto communication = builder.in(category::kCommunication);
  const auto research = builder.in(category::kResearchReading);
  const auto leisure = builder.in(category::kLeisureSocial);
  const auto gaming = builder.in(category::kGaming);
  const auto other = builder.in(category::kOther);

  // Core Work: 93 display names, 200 process names
  core("3ds Max", {"3dsmax"});
  core("Adobe Illustrator", {"illustrator"});
  core("Adobe Photoshop", {"photoshop"});
  core("Altium Designer", {"dxp"});
  // Generic names such as "studio" are keys like any other, so any process whose normalised name
  // is "studio" is shown as Android Studio.
  core("Android Studio", {"android studio", "android-studio", "studio", "studio64"});
  core("Antigravity IDE", {"antigravity", "antigravity ide", "antigravity-ide"});
  core("Anytype", {"anytype"});
  core("Apple Keynote", {"keynote"});
  core("Apple Notes", {"notes"});
  core("Apple Numbers", {"numbers"});
  core("Apple Pages", {"pages"});
  core("ArchiCAD", {"archicad"});
  core("AutoCAD", {"acad"});
  core("Autodesk Inventor", {"inventor"});
  core("Beekeeper Studio", {"beekeeper studio", "beekeeper-studio"});
  core("Blender", {"blender"});
  core("Bruno", {"bruno"});
  core("Cinema 4D", {"cinema 4d"});
  core("ClickUp", {"clickup"});
  core("CLion", {"clion", "clion64"});
  core("CorelDRAW", {"coreldrw"});
  core("Creative App",
       {"afterfx", "davinci resolve", "kdenlive", "lightroom", "premiere", "resolve", "shotcut"});
  core("Cursor", {"cursor"});
  core("Database Tool", {"datagrip", "datagrip64", "dbeaver", "navicat", "tableplus"});
  core("DataSpell", {"dataspell", "dataspell64"});
  core("Docker Desktop", {"docker", "docker desktop"});
  core("Emacs", {"emacs"});
  core("Fiddler", {"fiddler"});
  core("Figma", {"figma"});
  core("FreeCAD", {"freecad"});
  core("Ghostty", {"ghostty"});
  core("GIMP", {"gimp", "gimp-2.10", "gimp-3.0"});
  // The shells bash, fish and zsh are all shown under the display name "Git Bash".
  core("Git Bash", {"bash", "fish", "git-bash", "zsh"});
  core("Godot Engine", {"godot"});
  core("GoLand", {"goland", "goland64"});
  core("Inkscape", {"inkscape"});
  core("IntelliJ IDEA", {"idea", "idea64", "intellij idea", "intellij idea ce"});
  core("Joplin", {"joplin", "joplin-desktop", "joplindesktop"});
  core("KiCad", {"kicad"});
  core("Vodo", {"vodo", "vodo ide", "vodo-ide"});
  core("RezuVida", {"vodo crew", "vodo-crew", "rezuvida"});
  core("LibreOffice", {"libreoffice", "localc", "loimpress", "lowriter", "soffice"});
  core("Linear", {"linear"});
  core("Logseq", {"logseq"});
  core("Maya", {"maya"});
  core("Microsoft Excel", {"excel", "microsoft excel"});
  core("Microsoft OneNote", {"microsoft onenote", "onenote"});
  core("Microsoft PowerPoint", {"microsoft powerpoint", "powerpnt", "powerpoint"});
  core("Microsoft Word", {"microsoft word", "winword", "word"});
  core("MobaXterm", {"mobaxterm"});
  core("MongoDB Compass", {"compass", "mongodbcompass"});
  core("MySQL Workbench", {"mysqlworkbench"});
  core("Neovim", {"gvim", "neovim", "nvim", "vim"});
  core("Notepad", {"notepad"});
  core("Notepad++", {"notepad++"});
  core("OBS Studio", {"obs", "obs64"});
  core("Obsidian", {"obsidian"});
  core("Oracle SQL Developer", {"sqldeveloper", "sqldeveloper64w"});
  core("OrbStack", {"orbstack"});
  core("Paint.NET", {"paintdotnet"});
  core("pgAdmin", {"pgadmin", "pgadmin4"});
  core("PhpStorm", {"phpstorm", "phpstorm64"});
  core("Podman Desktop", {"podman", "podman desktop"});
  core("Postman", {"insomnia", "postman"});
  core("PyCharm", {"pycharm", "pycharm ce", "pycharm64"});
  core("Redis Desktop Manager", {"rdm", "resp"});
  core("Revit", {"revit"});
  core("Rhino", {"rhino"});
  core("Rider", {"rider", "rider64"});
  core("RubyMine", {"rubymine", "rubymine64"});
  core("RustRover", {"rustrover", "rustrover64"});
  core("ServBay", {"servbay"});
  core("SketchUp", {"sketchup"});
  core("SolidWorks", {"sldworks"});
  core("SQL Server Management Studio", {"ssms"});
  core("SQLiteStudio", {"sqlitestudio"});
  core("Studio 3T", {"studio3t"});
  core("Sublime Text", {"subl", "sublime-text", "sublime_text"});
  core("Terminal", {"alacritty",
                    "cmd",
                    "conhost",
                    "foot",
                    "gnome-terminal",
                    "gnome-terminal-server",
                    "guake",
                    "hyper",
                    "iterm",
                    "iterm2",
                    "kgx",
                    "kitty",
                    "konsole",
                    "lxterminal",
                    "mate-terminal",
                    "powershell",
                    "pwsh",
                    "qterminal",
                    "rxvt",
                    "sakura",
                    "st",
                    "tabby",
                    "terminal",
                    "terminator",
                    "tilix",
                    "urxvt",
                    "windowsterminal",
                    "xfce4-terminal",
                    "xterm",
                    "yakuake"});
  core("Text Editor", {"gedit", "kate", "mousepad", "pluma", "textedit", "xed"});
  core("Unity", {"unity"});
  core("Unity Hub", {"unity hub", "unityhub"});
  core("Unreal Engine", {"unrealeditor", "unrealengine"});
  core("Visual Studio", {"devenv"});
  core("Visual Studio Code", {"code", "visual studio code", "vscode"});
  core("Warp Terminal", {"warp"});
  core("WebStorm", {"webstorm", "webstorm64"});
  core("WezTerm", {"wezterm", "wezterm-gui"});
  core("Windsurf", {"windsurf"});
  core("Wireshark", {"wireshark"});
  core("WPS Office", {"et", "wpp", "wps", "wpspdf"});
  core("Xcode", {"instruments", "simulator", "xcode"});
  core("Zed", {"zed"});
  // AI & LLMs: 10 display names, 11 process names
  ai("ChatGPT", {"chatgpt"});
  ai("Claude", {"claude"});
  ai("DeepSeek", {"deepseek"});
  ai("DiffusionBee", {"diffusionbee"});
  ai("Jan AI", {"jan"});
  ai("Kimi", {"kimi"});
  ai("LM Studio", {"lm studio", "lmstudio"});
  ai("Manus", {"manus"});
  ai("Ollama", {"ollama"});
  ai("Qwen", {"qwen"});
  // Communication: 19 display names, 33 process names
  communication("Discord", {"discord", "discordcanary", "discordptb"});
  communication("FaceTime", {"facetime"});
  communication("GoToMeeting", {"gotomeeting"});
  communication("Lark / Feishu", {"feishu", "lark"});
  communication("Mail", {"mail"});
  communication("Messages", {"messages"});
  communication("Microsoft Outlook", {"microsoft outlook", "outlook"});
  communication("Microsoft Teams", {"microsoft teams", "ms-teams", "msteams", "teams"});
  communication("Signal", {"signal"});
  communication("Skype", {"skype", "skypeapp"});
  communication("Slack", {"slack"});
  communication("Telegram", {"telegram", "telegram-desktop"});
  communication("Thunderbird", {"thunderbird"});
  communication("Viber", {"viber"});
  communication("VooV Meeting", {"voovmeeting", "wemeetapp"});
  communication("Webex", {"atmgr", "ciscowebexstart", "webex", "webexmta"});
  communication("WhatsApp", {"whatsapp"});
  communication("Zalo", {"zalo"});
  communication("Zoom", {"zoom", "zoom.us"});
  // Research & Reading: 5 display names, 9 process names
  research("Adobe Acrobat", {"acrobat", "acrord32", "atril", "evince", "okular"});
  research("Calibre", {"calibre"});
  research("Document Viewer", {"xreader"});
  research("Kindle", {"kindle"});
  research("Preview", {"preview"});
  // Leisure & Social: 18 display names, 31 process names
  leisure("Facebook", {"facebook"});
  leisure("Foobar2000", {"foobar2000"});
  leisure("GOM Player", {"gom", "gom64"});
  leisure("IINA", {"iina"});
  leisure("Instagram", {"instagram"});
  leisure("KMPlayer", {"kmplayer", "kmplayer64"});
  leisure("Media Player Classic", {"mpc-be", "mpc-be64", "mpc-hc", "mpc-hc64"});
  leisure("mpv", {"mpv"});
  leisure("Music Player", {"itunes", "music", "rhythmbox"});
  leisure("PotPlayer", {"potplayer", "potplayer64", "potplayermini", "potplayermini64"});
  leisure("QuickTime Player", {"quicktime player"});
  leisure("Reddit", {"reddit"});
  leisure("SMPlayer", {"smplayer"});
  leisure("Spotify", {"spotify"});
  leisure("TikTok", {"tiktok"});
  leisure("VLC Media Player", {"vlc"});
  leisure("Windows Media Player", {"microsoft.media.player", "video.ui", "wmplayer"});
  leisure("X", {"twitter", "x"});
  // Gaming: 14 display names, 25 process names
  gaming("Battle.net", {"battle.net", "overwatch"});
  gaming("Counter-Strike", {"cs2", "csgo"});
  gaming("Dota 2", {"dota2"});
  gaming("Epic Games", {"epicgames", "epicgameslauncher"});
  gaming("Garena", {"garena"});
  gaming("Genshin Impact", {"genshin", "genshinimpact"});
  gaming("Grand Theft Auto V", {"gta5", "playgtav"});
  gaming("Honkai: Star Rail", {"starrail"});
  gaming("League of Legends", {"league of legends", "leagueclient"});
  gaming("Minecraft", {"minecraft", "minecraftlauncher"});
  gaming("Riot Client", {"riotclientservices", "riotclientux"});
  gaming("Roblox", {"roblox", "robloxplayerbeta", "robloxplayerlauncher"});
  gaming("Steam", {"steam"});
  gaming("Valorant", {"valorant", "valorant-win64-shipping"});
  // Other: 19 display names, 38 process names
  other("AnyDesk", {"anydesk"});
  other("Caja File Manager", {"caja"});
  other("Dolphin File Manager", {"dolphin"});
  other("File Explorer", {"explorer"});
  other("Files (Nautilus)", {"nautilus"});
  other("Finder", {"finder"});
  other("Image Viewer", {"eog", "feh", "gpicview", "loupe", "nomacs", "ristretto", "xviewer"});
  other("Input Method Settings", {"fcitx-config-gtk3", "ibus-setup"});
  other("Nemo Desktop", {"nemo-desktop"});
  other("Nemo File Manager", {"nemo"});
  other("PCManFM File Manager", {"pcmanfm", "pcmanfm-qt"});
  other("Quorlane", {"quorlane"});  // our own window
  other("Remote Desktop", {"msrdc", "mstsc"});
  other("RustDesk", {"rustdesk"});
  other("Software Manager",
        {"gdebi-gtk", "gnome-software", "mintinstall", "mintupdate", "synaptic"});
  other("System Monitor", {"activity monitor", "btop", "gnome-system-monitor", "htop", "taskmgr"});
  other("System Settings", {"system preferences", "system settings", "systemsettings"});
  other("TeamViewer", {"teamviewer"});
  other("Thunar File Manager", {"thunar"});
  return table;
}

// Title keyword groups, tested in this order when the process name tells nothing.
struct KeywordGroup {
  // Category given to a title that this group matches; one of the classifier's category constants.
  std::string_view category;
  // Written in lower case, since the title is lower-cased before matching.
  std::vector<std::string_view> keywords;
  // Extra test on the lower-cased title for cases one keyword cannot express; null when the group
  // has none.
  bool (*also)(std::string_view lower_title) = nullptr;
};

// True when the title contains "manus" but not "manuscript", so a document titled "manuscript
// draft" does not count as the assistant; a title holding both words, such as "manus notes on
// manuscript", is rejected too.
bool is_manus_title(std::string_view t) {
  return t.find("manus") != std::string_view::npos &&
         t.find("manuscript") == std::string_view::npos;
}
// Matches only a title ending in "- kiro": "main.rs - kiro" is true, "kiro - notes" is false. The
// title arrives lower-cased, so "- Kiro" in the window also matches.
bool is_kiro_title(std::string_view t) { return t.ends_with("- kiro"); }

// Group order is the priority order: with AI first, a title naming an assistant and a ".pdf" is
// filed under AI & LLMs rather than Research & Reading. Titles matching no group fall to Other in
// category_from_title.
std::vector<KeywordGroup> build_keyword_groups() {
  using namespace category;
  return {
      {kAiLlms,
       {"chatgpt", "claude", "perplexity", "gemini", "copilot", "ollama", "deepseek", "qwen",
        "grok", "kimi", "chatglm", "meta ai", "ai studio"},
       is_manus_title},
      {kResearchReading, {"reader", "acrobat", "kindle", ".pdf"}},
      {kCoreWork,
       {"rezuvida", site::kVodo,  "visual studio",  "android studio", "unity",      "godot",
        "terminal", "powershell", "command prompt", "notepad",        "word",       "excel",
        "figma",    "joplin",     "autocad",        "revit",          "solidworks", "sketchup",
        "freecad",  "kicad",      "altium",         "coreldraw",      "gimp",       "inkscape",
        "mysql",    "sql server", "ssms",           "mongodb",        "pgadmin",    "dbeaver",
        "navicat",  "datagrip",   "mobaxterm",      "servbay",        "podman"},
       is_kiro_title},
      {kCommunication, {"telegram", "zalo", "discord", "slack", "teams", "skype", "zoom"}},
      {kGaming,
       {"league of legends", "valorant", "counter-strike", "genshin", "minecraft", "roblox",
        "dota 2", "steam", "riot", "epic games", "garena", site::kBattleNet}},
      {kLeisureSocial, {"spotify", "vlc", "smplayer", "media player", "netflix"}},
  };
}

// Built on first use and never destroyed, so a worker classifying during exit finds it whole.
std::string_view category_from_title(std::string_view title) {
  // The language serialises the initialisation of this local static, so concurrent first callers
  // see the groups built exactly once.
  static const auto* const groups = new FirstMatchRules<KeywordGroup>(build_keyword_groups());
  // Lower-casing here is why every keyword and predicate works on lower-case text.
  const KeywordGroup* group = groups->first_match(text::to_lower(title));
  // No match yields Other, so the category is never empty.
  return group == nullptr ? category::kOther : group->category;
}

// `name` with its first character upper-cased by the full mapping ('ß' becomes "SS").
std::string capitalize_first(std::string_view name) {
  // U8_NEXT needs at least one byte, which classify_app ensures by handling an empty name before
  // calling this. It decodes the first code point and moves end past its bytes.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  // ICU's macros index with 32-bit signed integers.
  const auto size = static_cast<std::int32_t>(name.size());
  std::int32_t end = 0;
  UChar32 first = 0;
  U8_NEXT(bytes, end, size, first);
  if (first < 0) return std::string(name);  // ill-formed lead byte: nothing to map
  // ASCII path: only a to z change, so "7zfm" stays "7zfm" and "foo" becomes "Foo", with no ICU
  // call.
  if (first < 0x80) {
    std::string out(name);
    if (first >= 'a' && first <= 'z') out[0] = static_cast<char>(first - 'a' + 'A');
    return out;
  }
  // A non-ASCII first character may upper-case to several characters: 'ß' gives "SS", so "ßtool"
  // becomes "SStool".
  icu::UnicodeString upper(first);
  // The root locale keeps the mapping the same whatever the machine's language setting.
  upper.toUpper(icu::Locale::getRoot());
  std::string out;
  upper.toUTF8String(out);
  // end is the byte length of the first character (2 for 'ß'), so the rest of the name is appended
  // untouched.
  out.append(name.substr(static_cast<std::size_t>(end)));
  return out;
}

constexpr std::string_view kUnknownApp = "Unknown App";

}  // namespace

// Built by the first caller and never deleted, so the returned reference stays valid to the end of
// the process; concurrent first calls are serialised by static initialisation.
const std::unordered_map<std::string_view, KnownApp>& known_apps() {
  static const AppTable* const table = build_app_table();
  return *table;
}

AppClassification classify_app(std::string_view process_name, std::string_view window_title) {
  // Table keys are in this normalised form, so lookups must use it rather than the raw name.
  const std::string name = normalize_process_name(process_name);
  // An empty name cannot be looked up or capitalised, so it gets the fixed name and the title's
  // category.
  if (name.empty()) return {std::string(kUnknownApp), category_from_title(window_title)};
  const AppTable& table = known_apps();
  // A known process wins over the title: "winword" is Microsoft Word in Core Work even if its
  // title mentions Spotify.
  if (const auto it = table.find(name); it != table.end()) {
    return {std::string(it->second.app_name), it->second.category};
  }
  // For an unknown name such as "foo.exe", the display name is "Foo" and the category comes from
  // the title's keywords.
  return {capitalize_first(name), category_from_title(window_title)};
}

}  // namespace quorlane::tracker::parser
