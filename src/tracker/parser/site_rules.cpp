/*
 * Classifies a browser window title in stages. The original-case title is trimmed and loses one
 * browser ending and one private-mode marker. That stripped text is lower-cased into a working
 * title. The working title is tested for internal pages, PDFs and local documents, then against
 * the ordered site rules, which are built once into a FirstMatchRules over a keyword matcher. Only
 * when nothing matches is the stripped, original-case title given to extract_site_from_title,
 * whose result also picks between the gaming and reading categories.
 */
#include "tracker/parser/site_rules.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "common/text.hpp"
#include "tracker/parser/categories.hpp"
#include "tracker/parser/keyword_matcher.hpp"
#include "tracker/parser/site_texts.hpp"

namespace quorlane::tracker::parser {
namespace {

// Endings browsers append to page titles, compared case-sensitively in this order; an ending that
// is the tail of another comes after it. The ninth holds a zero-width space (U+200B).
constexpr std::array<std::string_view, 50> kBrowserEndings{
    " - Google Chrome (chế độ ẩn danh)",
    " - Google Chrome (ẩn danh)",
    " (chế độ ẩn danh) - Google Chrome",
    " — Google Chrome (chế độ ẩn danh)",
    " - Google Chrome (Incognito)",
    " - Google Chrome",
    " - InPrivate - Microsoft Edge",
    " - Microsoft Edge (InPrivate)",
    " - Microsoft\u200b Edge",
    " - Microsoft Edge",
    " - Brave Browser",
    " - Brave",
    " - Duyệt web riêng tư - Mozilla Firefox",
    " - Mozilla Firefox Private Browsing",
    " - Mozilla Firefox",
    " - Opera GX",
    " - Opera",
    " - Vivaldi",
    " - Arc",
    " - Zen Browser",
    " - Chromium",
    " - Cốc Cốc (ẩn danh)",
    " - Cốc Cốc",
    " - Coc Coc",
    " - Tor Browser",
    " - LibreWolf",
    " - Waterfox",
    " - Safari Technology Preview",
    " - Safari",
    " — Google Chrome",
    " – Google Chrome",
    " — Mozilla Firefox",
    " – Mozilla Firefox",
    " — Microsoft Edge",
    " – Microsoft Edge",
    " — Chromium",
    " – Chromium",
    " — Brave",
    " – Brave",
    " — Opera",
    " – Opera",
    " — Vivaldi",
    " – Vivaldi",
    " — Zen Browser",
    " – Zen Browser",
    " — Tor Browser",
    " — Epiphany",
    " | Google Chrome",
    " | Mozilla Firefox",
    " | Microsoft Edge",
};

// Private-mode markers left after the ending: the long Vietnamese one, then three of 11 bytes.
constexpr std::string_view kLongPrivateMarker = "(chế độ ẩn danh)";
constexpr std::array<std::string_view, 3> kShortPrivateMarkers{"(ẩn danh)", "(Incognito)",
                                                               "(InPrivate)"};

constexpr std::array<std::string_view, 4> kInternalPrefixes{"chrome://", "edge://", "brave://",
                                                            "about:"};
// Whole-title equality, not substring: 'history' matches, but 'history of rome' does not.
constexpr std::array<std::string_view, 16> kInternalPages{
    "new tab",    "about:blank", "untitled",         "history",   "downloads", "settings",
    "extensions", "bookmarks",   "tab mới",          "trang mới", "tải xuống", "tệp đã tải xuống",
    "lịch sử",    "cài đặt",     "tiện ích mở rộng", "dấu trang",
};

// Order matters. extract_site_from_title tries the separators in this order and stops at the first
// that yields a site, even when another separator occurs later in the title.
constexpr std::array<std::string_view, 6> kSeparators{" - ", " | ", " — ", " – ", " · ", " • "};

bool contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

template <std::size_t N>
bool starts_with_any(std::string_view s, const std::array<std::string_view, N>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](std::string_view p) { return s.starts_with(p); });
}

template <std::size_t N>
bool equals_any(std::string_view s, const std::array<std::string_view, N>& texts) {
  return std::find(texts.begin(), texts.end(), s) != texts.end();
}

// One site rule: it holds when the working title contains any keyword or passes `also`.
struct SiteRule {
  // Text reported as site_domain when this rule is the first to hold.
  std::string_view site;
  std::string_view category;
  // Each keyword is lower-case text of at least 2 bytes, matched as a substring of the working
  // title. An empty list leaves the decision to also.
  std::vector<std::string_view> keywords;
  // Optional test on the working title for patterns a substring cannot express, such as
  // whole-title equality or an ending. Null means the keywords alone decide.
  bool (*also)(std::string_view working) = nullptr;
};

// Holds for the exact title 'google' or for the word as the last or first dash-separated part, as
// in 'cats - google'. 'google docs' does not hold.
bool is_google_search_title(std::string_view w) {
  return w == "google" || w.ends_with(" - google") || w.starts_with("google - ");
}
bool is_bing_title(std::string_view w) { return w == "bing" || w.ends_with(" - bing"); }
// Both substrings may sit anywhere, inside other words too. This rule has no keywords, so this
// test alone decides.
bool is_poe_title(std::string_view w) { return contains(w, "poe") && contains(w, "ai"); }
// Any title containing 'manuscript' is refused, even when 'manus' also appears elsewhere in it.
bool is_manus_title(std::string_view w) {
  return contains(w, "manus") && !contains(w, "manuscript");
}
// 'teams' alone is not enough here. The rule's keywords still catch 'microsoft teams' titles that
// carry no meeting word.
bool is_teams_meeting_title(std::string_view w) {
  return contains(w, "teams") &&
         (contains(w, "meeting") || contains(w, "cuộc họp") || contains(w, "hội nghị"));
}
// Prefix-only, so 'meet - standup' counts, but a title that merely mentions 'meet' does not.
bool is_meet_title(std::string_view w) {
  static constexpr std::array<std::string_view, 8> kPrefixes{
      "meet - ",     "meet – ",     "meet — ",     "meet: ",
      "cuộc họp - ", "cuộc họp – ", "cuộc họp — ", "cuộc họp: "};
  return starts_with_any(w, kPrefixes);
}
// Holds for titles of the form 'home / x'. The bare keyword list could not express an ending.
bool is_x_title(std::string_view w) { return w.ends_with("/ x"); }
bool is_threads_title(std::string_view w) {
  return contains(w, "threads") && contains(w, "instagram");
}
// Any title ending in the letters 'voz' holds, including words that merely end that way.
bool is_voz_title(std::string_view w) { return w.ends_with("voz"); }
bool is_tiki_title(std::string_view w) { return w == "tiki" || w.ends_with("- tiki"); }
bool is_amazon_title(std::string_view w) { return w.ends_with("- amazon"); }
bool is_bbc_title(std::string_view w) { return w.ends_with("- bbc"); }
bool is_cnn_title(std::string_view w) { return w.ends_with("- cnn"); }
bool is_medium_title(std::string_view w) { return w.ends_with("- medium"); }
bool is_ign_title(std::string_view w) { return w.ends_with("- ign"); }

// The site rules in their order; the first that holds names the site.
std::vector<SiteRule> build_site_rules() {
  using namespace category;
  namespace s = site;
  // Rule order is priority, and a rule's index becomes its matcher tag, so more than 128 rules
  // abort. 'ChatGPT - Google Search' holds for both Google Search and ChatGPT, and the earlier
  // Google Search rule wins. A title with both 'threads' and 'instagram' gives Threads, because
  // that rule sits above Instagram.
  return {
      // Search
      {s::kGoogleSearch,
       kResearchReading,
       {"google search", "tìm kiếm trên google", "tìm kiếm google", "tìm trên google"},
       is_google_search_title},
      {s::kBing, kResearchReading, {"bing search", "tìm kiếm trên bing"}, is_bing_title},
      {s::kCocCocSearch, kResearchReading, {"cốc cốc", "coc coc"}},
      {s::kDuckDuckGo, kResearchReading, {"duckduckgo"}},
      // AI assistants
      {s::kChatGpt, kAiLlms, {"chatgpt"}},
      {s::kClaude, kAiLlms, {"claude"}},
      {s::kGoogleAiStudio, kAiLlms, {"google ai studio", "ai studio", s::kGoogleAiStudio}},
      {s::kPerplexity, kAiLlms, {"perplexity"}},
      {s::kGemini, kAiLlms, {"gemini"}},
      {s::kCopilot, kAiLlms, {"copilot"}},
      {s::kMidjourney, kAiLlms, {"midjourney"}},
      {s::kHuggingFace, kAiLlms, {"hugging face", "huggingface"}},
      {s::kPoe, kAiLlms, {}, is_poe_title},
      {s::kDeepSeek, kAiLlms, {"deepseek"}},
      {s::kKimi, kAiLlms, {s::kKimi, "kimi"}},
      {s::kQwen, kAiLlms, {"qwen"}},
      {s::kGrok, kAiLlms, {"grok"}},
      {s::kChatGlm, kAiLlms, {"chatglm", "zhipu ai"}},
      {s::kManus, kAiLlms, {}, is_manus_title},
      {s::kMetaAi, kAiLlms, {"meta ai"}},
      // Work tools
      {s::kVodo, kCoreWork, {s::kVodo, "rezuvida"}},
      {s::kGitHub, kCoreWork, {"github"}},
      {s::kGitLab, kCoreWork, {"gitlab"}},
      {s::kStackOverflow, kCoreWork, {"stack overflow", "stackoverflow"}},
      {s::kAtlassian, kCoreWork, {"jira", "confluence"}},
      {s::kTrello, kCoreWork, {"trello"}},
      {s::kNotion, kCoreWork, {"notion"}},
      {s::kFigma, kCoreWork, {"figma"}},
      {s::kCanva, kCoreWork, {"canva"}},
      {s::kOverleaf, kCoreWork, {"overleaf"}},
      {s::kGoogleDocs, kCoreWork, {"google docs", "tài liệu google", s::kGoogleDocs}},
      {s::kGoogleSheets, kCoreWork, {"google sheets", "trang tính google", s::kGoogleSheets}},
      {s::kGoogleSlides, kCoreWork, {"google slides", "trang trình bày google", s::kGoogleSlides}},
      {s::kGoogleDrive, kCoreWork, {"google drive", s::kGoogleDrive}},
      // Communication
      {s::kGmail, kCommunication, {"gmail", s::kGmail}},
      {s::kOutlook, kCommunication, {"outlook"}},
      {s::kZalo, kCommunication, {"zalo"}},
      {s::kTelegram, kCommunication, {"telegram"}},
      {s::kWhatsApp, kCommunication, {"whatsapp"}},
      {s::kSlack, kCommunication, {"slack"}},
      {s::kDiscord, kCommunication, {"discord"}},
      {s::kMicrosoftTeams,
       kCommunication,
       {"microsoft teams", s::kMicrosoftTeams, s::kMicrosoftTeamsPersonal},
       is_teams_meeting_title},
      {s::kGoogleMeet,
       kCommunication,
       {"google meet", s::kGoogleMeet, " | meet", " - meet", " – meet", " — meet",
        "cuộc họp trực tuyến"},
       is_meet_title},
      {s::kZoom, kCommunication, {"zoom", s::kZoom}},
      {s::kWebex, kCommunication, {"webex", "cisco webex"}},
      {s::kJitsiMeet, kCommunication, {"jitsi", s::kJitsiMeet}},
      // Social, media and shopping
      {s::kFacebook, kLeisureSocial, {"facebook", "messenger"}},
      {s::kX, kLeisureSocial, {"twitter", s::kX}, is_x_title},
      {s::kReddit, kLeisureSocial, {"reddit"}},
      {s::kLinkedIn, kLeisureSocial, {"linkedin"}},
      {s::kThreads, kLeisureSocial, {}, is_threads_title},
      {s::kInstagram, kLeisureSocial, {"instagram"}},
      {s::kTikTok, kLeisureSocial, {"tiktok"}},
      {s::kThreads, kLeisureSocial, {s::kThreads}},
      {s::kPinterest, kLeisureSocial, {"pinterest"}},
      {s::kVoz, kLeisureSocial, {s::kVoz, "voz forum", "vozforum"}, is_voz_title},
      {s::kTinhTe, kLeisureSocial, {s::kTinhTe, "tinh tế"}},
      {s::kYouTube, kLeisureSocial, {"youtube"}},
      {s::kNetflix, kLeisureSocial, {"netflix"}},
      {s::kSpotify, kLeisureSocial, {"spotify"}},
      {s::kTwitch, kLeisureSocial, {"twitch"}},
      {s::kSoundCloud, kLeisureSocial, {"soundcloud"}},
      {s::kZingMp3, kLeisureSocial, {"zing mp3", "zingmp3"}},
      {s::kNhacCuaTui, kLeisureSocial, {"nhaccuatui"}},
      {s::kBilibili, kLeisureSocial, {"bilibili"}},
      {s::kFptPlay, kLeisureSocial, {"fpt play", "fptplay"}},
      {s::kVtvGo, kLeisureSocial, {"vtvgo", "vtv go"}},
      {s::kVieOn, kLeisureSocial, {"vieon"}},
      {s::kShopee, kLeisureSocial, {"shopee"}},
      {s::kLazada, kLeisureSocial, {"lazada"}},
      {s::kTiki, kLeisureSocial, {s::kTiki, "tiki -"}, is_tiki_title},
      {s::kAmazon, kLeisureSocial, {s::kAmazon, "amazon -"}, is_amazon_title},
      {s::kTaobao, kLeisureSocial, {"taobao"}},
      {s::kAliExpress, kLeisureSocial, {"aliexpress"}},
      {s::kTheGioiDiDong, kLeisureSocial, {"thế giới di động", "thegioididong"}},
      {s::kDienMayXanh, kLeisureSocial, {"điện máy xanh", "dienmayxanh"}},
      {s::kCellphoneS, kLeisureSocial, {"cellphones", "cellphone s"}},
      {s::kFptShop, kLeisureSocial, {"fpt shop", "fptshop"}},
      // News and reference
      {s::kVnExpress, kResearchReading, {"vnexpress"}},
      {s::kDanTri, kResearchReading, {"dân trí", "dantri"}},
      {s::kTuoiTre, kResearchReading, {"tuổi trẻ online", "tuổi trẻ", "tuoitre"}},
      {s::kThanhNien, kResearchReading, {"thanh niên", "thanhnien"}},
      {s::kZnews, kResearchReading, {"zing news", "zingnews", "znews"}},
      {s::kVietNamNet, kResearchReading, {"vietnamnet"}},
      {s::kBaoMoi, kResearchReading, {"báo mới", "baomoi"}},
      {s::kVtv, kResearchReading, {"vtv news", s::kVtv}},
      {s::kCafeF, kResearchReading, {"cafef"}},
      {s::kCafeBiz, kResearchReading, {"cafebiz"}},
      {s::kKenh14, kResearchReading, {"kenh14", "kênh 14"}},
      {s::kSoha, kResearchReading, {"soha"}},
      {s::kTienPhong, kResearchReading, {"tiền phong", "tienphong"}},
      {s::kWikipedia, kResearchReading, {"wikipedia"}},
      {s::kBbc, kResearchReading, {"bbc news", s::kBbc}, is_bbc_title},
      {s::kCnn, kResearchReading, {s::kCnn}, is_cnn_title},
      {s::kReuters, kResearchReading, {"reuters"}},
      {s::kBloomberg, kResearchReading, {"bloomberg"}},
      {s::kMedium, kResearchReading, {s::kMedium}, is_medium_title},
      {s::kSubstack, kResearchReading, {"substack"}},
      // Games
      {s::kRiotGames, kGaming, {"riotgames", "riotgame", "riot games", "riot game"}},
      {s::kLeagueOfLegends,
       kGaming,
       {"league of legends", "leagueoflegends", "liên minh huyền thoại", "lien minh huyen thoai",
        "tốc chiến", "wild rift"}},
      {s::kValorant, kGaming, {"valorant"}},
      {s::kTeamfightTactics,
       kGaming,
       {"teamfight tactics", "đấu trường chân lý", "dau truong chan ly", "dtcl"}},
      {s::kSteam, kGaming, {"steam", "steampowered", "steamcommunity"}},
      {s::kEpicGames, kGaming, {"epic games", "epicgames"}},
      {s::kRoblox, kGaming, {"roblox"}},
      {s::kGarena, kGaming, {"garena"}},
      {s::kBattleNet, kGaming, {s::kBattleNet, "blizzard"}},
      {s::kMinecraft, kGaming, {"minecraft"}},
      {s::kHoYoverse, kGaming, {"hoyoverse", "genshin", "honkai", "star rail", "zenless"}},
      {s::kWebGamePortals,
       kGaming,
       {"crazygames", "poki", s::kY8, "y8", "gamevui", "game 24h", "game24h", "web game",
        "webgame"}},
      {s::kGamingNews, kGaming, {s::kIgn, "pc gamer", s::kGameK, "gamek", "gamehub"}, is_ign_title},
  };
}

// Built on first use and never destroyed, so a worker classifying during exit finds it whole.
const SiteRule* first_matching_rule(std::string_view working) {
  // The first call builds the rules and their keyword index. Each later call runs one matcher
  // pass, plus the also tests of the rules listed before the one returned.
  static const auto* const rules = new FirstMatchRules<SiteRule>(build_site_rules());
  return rules->first_match(working);
}

// Case-sensitive, first match in table order, and at most one ending removed. 'Inbox - Gmail -
// Google Chrome (Incognito)' loses ' - Google Chrome (Incognito)' and becomes 'Inbox - Gmail'.
std::string_view strip_browser_ending(std::string_view title) {
  for (const std::string_view ending : kBrowserEndings) {
    if (title.ends_with(ending)) return text::trim(title.substr(0, title.size() - ending.size()));
  }
  return title;
}

// Removes at most one marker, and only from the end. The long marker is tried before the three
// short ones.
std::string_view strip_private_marker(std::string_view title) {
  if (title.ends_with(kLongPrivateMarker)) {
    return text::trim(title.substr(0, title.size() - kLongPrivateMarker.size()));
  }
  for (const std::string_view marker : kShortPrivateMarkers) {
    if (title.ends_with(marker)) return text::trim(title.substr(0, title.size() - marker.size()));
  }
  return title;
}

bool is_internal_page(std::string_view w) {
  return starts_with_any(w, kInternalPrefixes) || equals_any(w, kInternalPages);
}

// Holds for a title ending in '.pdf', one containing '.pdf ' as in 'report.pdf (page 2)', one
// naming a PDF viewer, or a file URL containing '.pdf'.
bool is_pdf_page(std::string_view w) {
  return w.ends_with(".pdf") || contains(w, ".pdf ") || contains(w, "pdf viewer") ||
         contains(w, "pdf.js") || (w.starts_with("file://") && contains(w, ".pdf"));
}

// Suffix test on the lower-cased title: 'NOTES.MD' counts, but 'notes.md - editor' does not.
bool is_local_document(std::string_view w) {
  return w.ends_with(".txt") || w.ends_with(".md") || w.ends_with(".json") || w.ends_with(".log");
}

// True when some character is not a Unicode number (Nd, Nl, No); ill-formed bytes count as such.
bool has_non_numeric(std::string_view s) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
  // Callers pass at most 24 bytes, so the size fits the int32 that the ICU macros take.
  const auto size = static_cast<std::int32_t>(s.size());
  for (std::int32_t i = 0; i < size;) {
    UChar32 c = 0;
    // U8_NEXT advances i past one code point and sets c negative for ill-formed bytes. '2024'
    // gives false, 'v2' gives true, and empty text gives false.
    U8_NEXT(bytes, i, size, c);
    if (c < 0 || (U_GET_GC_MASK(c) & U_GC_N_MASK) == 0) return true;
  }
  return false;
}

// The test is case-sensitive. Domains arrive lower-cased, so 'MyGames.net' becomes 'mygames.net'
// and counts as gaming, while a label is tested as written.
SiteClassification classify_by_title_end(std::string_view stripped_title) {
  std::optional<std::string> site = extract_site_from_title(stripped_title);
  if (!site) return {std::nullopt, category::kResearchReading};
  const bool gaming = contains(*site, "game") || contains(*site, "gaming");
  return {std::move(site), gaming ? category::kGaming : category::kResearchReading};
}

}  // namespace

SiteClassification classify_site_from_title(std::string_view title) {
  // The browser ending is stripped before the marker. 'Page (Incognito) - Google Chrome' loses ' -
  // Google Chrome', and only then does '(Incognito)' end the text, leaving 'Page'.
  const std::string_view stripped = strip_private_marker(strip_browser_ending(text::trim(title)));
  const std::string lower = text::to_lower(stripped);
  // stripped keeps its original case for the fallback. working is the lower-cased, re-trimmed copy
  // that every rule sees.
  const std::string_view working = text::trim(lower);

  // Internal pages give no site and are caught before any rule, so 'Settings' is never looked up
  // as a site.
  if (is_internal_page(working)) return {std::nullopt, category::kResearchReading};
  // These checks come before the rules. 'report.pdf - Google Drive - Google Chrome' has the
  // working title 'report.pdf - google drive', which contains '.pdf ', so it becomes a PDF
  // document, not Google Drive.
  if (is_pdf_page(working)) return {std::string(site::kPdfDocument), category::kResearchReading};
  if (is_local_document(working)) return {std::string(site::kLocalDocument), category::kCoreWork};
  if (const SiteRule* rule = first_matching_rule(working)) {
    return {std::string(rule->site), rule->category};
  }
  // Passes the original-case text, so a label such as 'Acme Portal' keeps its case.
  return classify_by_title_end(stripped);
}

std::optional<std::string> extract_site_from_title(std::string_view title) {
  // Example: 'Pricing | Example.COM' has no ' - ', so ' | ' gives 'Example.COM'. That text is
  // domain-like and 11 bytes long, and it is returned as 'example.com'.
  for (const std::string_view separator : kSeparators) {
    const std::size_t at = title.rfind(separator);
    if (at == std::string_view::npos) continue;
    const std::string_view candidate = text::trim(title.substr(at + separator.size()));
    if (candidate.empty()) continue;
    // Sizes here are in bytes, so multi-byte characters count several times against the 60- and
    // 24-byte limits.
    const bool domain_like = contains(candidate, ".") && !contains(candidate, " ");
    if (domain_like && candidate.size() >= 4 && candidate.size() <= 60) {
      return text::to_lower(candidate);
    }
    // A candidate that fails both tests does not end the search. For 'Notes | Chapter - 2024', ' -
    // ' gives only digits, so ' | ' is tried next and returns 'Chapter - 2024'.
    if (candidate.size() <= 24 && !candidate.starts_with("http") && has_non_numeric(candidate)) {
      return std::string(candidate);
    }
  }
  return std::nullopt;
}

}  // namespace quorlane::tracker::parser
