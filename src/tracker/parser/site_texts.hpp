#pragma once
// The site texts the site rules give as `site_domain`: for each known service the lower-case web
// domain under which it is reached, plus two texts of our own for game portals and gaming news.
// The start-up data fixes and the passive-activity test compare stored sites and titles against
// these same texts, so each service has exactly one. Thread: any (constants).
#include <string_view>

namespace quorlane::tracker::parser::site {

// Search
inline constexpr std::string_view kGoogleSearch = "google.com";
inline constexpr std::string_view kBing = "bing.com";
inline constexpr std::string_view kCocCocSearch = "coccoc.com";
inline constexpr std::string_view kDuckDuckGo = "duckduckgo.com";

// AI assistants
inline constexpr std::string_view kChatGpt = "chatgpt.com";
inline constexpr std::string_view kClaude = "claude.ai";
inline constexpr std::string_view kGoogleAiStudio = "aistudio.google.com";
inline constexpr std::string_view kPerplexity = "perplexity.ai";
inline constexpr std::string_view kGemini = "gemini.google.com";
inline constexpr std::string_view kCopilot = "copilot.microsoft.com";
inline constexpr std::string_view kMidjourney = "midjourney.com";
inline constexpr std::string_view kHuggingFace = "huggingface.co";
inline constexpr std::string_view kPoe = "poe.com";
inline constexpr std::string_view kDeepSeek = "deepseek.com";
inline constexpr std::string_view kKimi = "kimi.com";
inline constexpr std::string_view kQwen = "qwen.ai";
inline constexpr std::string_view kGrok = "grok.com";
inline constexpr std::string_view kChatGlm = "chatglm.cn";
inline constexpr std::string_view kManus = "manus.im";
inline constexpr std::string_view kMetaAi = "meta.ai";

// Work tools
inline constexpr std::string_view kVodo = "vodo.dev";
inline constexpr std::string_view kGitHub = "github.com";
inline constexpr std::string_view kGitLab = "gitlab.com";
inline constexpr std::string_view kStackOverflow = "stackoverflow.com";
inline constexpr std::string_view kAtlassian = "atlassian.net";
inline constexpr std::string_view kTrello = "trello.com";
inline constexpr std::string_view kNotion = "notion.so";
inline constexpr std::string_view kFigma = "figma.com";
inline constexpr std::string_view kCanva = "canva.com";
inline constexpr std::string_view kOverleaf = "overleaf.com";
inline constexpr std::string_view kGoogleDocs = "docs.google.com";
inline constexpr std::string_view kGoogleSheets = "sheets.google.com";
inline constexpr std::string_view kGoogleSlides = "slides.google.com";
inline constexpr std::string_view kGoogleDrive = "drive.google.com";

// Communication
inline constexpr std::string_view kGmail = "mail.google.com";
inline constexpr std::string_view kOutlook = "outlook.live.com";
inline constexpr std::string_view kZalo = "chat.zalo.me";
inline constexpr std::string_view kTelegram = "web.telegram.org";
inline constexpr std::string_view kWhatsApp = "web.whatsapp.com";
inline constexpr std::string_view kSlack = "slack.com";
inline constexpr std::string_view kDiscord = "discord.com";
inline constexpr std::string_view kMicrosoftTeams = "teams.microsoft.com";
// The personal edition of Microsoft Teams; a keyword, not a site text of its own.
inline constexpr std::string_view kMicrosoftTeamsPersonal = "teams.live.com";
inline constexpr std::string_view kGoogleMeet = "meet.google.com";
inline constexpr std::string_view kZoom = "zoom.us";
inline constexpr std::string_view kWebex = "webex.com";
inline constexpr std::string_view kJitsiMeet = "meet.jit.si";

// Social, media and shopping
inline constexpr std::string_view kFacebook = "facebook.com";
inline constexpr std::string_view kX = "x.com";
inline constexpr std::string_view kReddit = "reddit.com";
inline constexpr std::string_view kLinkedIn = "linkedin.com";
inline constexpr std::string_view kThreads = "threads.net";
inline constexpr std::string_view kInstagram = "instagram.com";
inline constexpr std::string_view kTikTok = "tiktok.com";
inline constexpr std::string_view kPinterest = "pinterest.com";
inline constexpr std::string_view kVoz = "voz.vn";
inline constexpr std::string_view kTinhTe = "tinhte.vn";
inline constexpr std::string_view kYouTube = "youtube.com";
inline constexpr std::string_view kNetflix = "netflix.com";
inline constexpr std::string_view kSpotify = "spotify.com";
inline constexpr std::string_view kTwitch = "twitch.tv";
inline constexpr std::string_view kSoundCloud = "soundcloud.com";
inline constexpr std::string_view kZingMp3 = "zingmp3.vn";
inline constexpr std::string_view kNhacCuaTui = "nhaccuatui.com";
inline constexpr std::string_view kBilibili = "bilibili.com";
inline constexpr std::string_view kFptPlay = "fptplay.vn";
inline constexpr std::string_view kVtvGo = "vtvgo.vn";
inline constexpr std::string_view kVieOn = "vieon.vn";
inline constexpr std::string_view kShopee = "shopee.vn";
inline constexpr std::string_view kLazada = "lazada.vn";
inline constexpr std::string_view kTiki = "tiki.vn";
inline constexpr std::string_view kAmazon = "amazon.com";
inline constexpr std::string_view kTaobao = "taobao.com";
inline constexpr std::string_view kAliExpress = "aliexpress.com";
inline constexpr std::string_view kTheGioiDiDong = "thegioididong.com";
inline constexpr std::string_view kDienMayXanh = "dienmayxanh.com";
inline constexpr std::string_view kCellphoneS = "cellphones.com.vn";
inline constexpr std::string_view kFptShop = "fptshop.com.vn";

// News and reference
inline constexpr std::string_view kVnExpress = "vnexpress.net";
inline constexpr std::string_view kDanTri = "dantri.com.vn";
inline constexpr std::string_view kTuoiTre = "tuoitre.vn";
inline constexpr std::string_view kThanhNien = "thanhnien.vn";
inline constexpr std::string_view kZnews = "znews.vn";
inline constexpr std::string_view kVietNamNet = "vietnamnet.vn";
inline constexpr std::string_view kBaoMoi = "baomoi.com";
inline constexpr std::string_view kVtv = "vtv.vn";
inline constexpr std::string_view kCafeF = "cafef.vn";
inline constexpr std::string_view kCafeBiz = "cafebiz.vn";
inline constexpr std::string_view kKenh14 = "kenh14.vn";
inline constexpr std::string_view kSoha = "soha.vn";
inline constexpr std::string_view kTienPhong = "tienphong.vn";
inline constexpr std::string_view kWikipedia = "wikipedia.org";
inline constexpr std::string_view kBbc = "bbc.com";
inline constexpr std::string_view kCnn = "cnn.com";
inline constexpr std::string_view kReuters = "reuters.com";
inline constexpr std::string_view kBloomberg = "bloomberg.com";
inline constexpr std::string_view kMedium = "medium.com";
inline constexpr std::string_view kSubstack = "substack.com";

// Games
inline constexpr std::string_view kRiotGames = "riotgames.com";
inline constexpr std::string_view kLeagueOfLegends = "leagueoflegends.com";
inline constexpr std::string_view kValorant = "playvalorant.com";
inline constexpr std::string_view kTeamfightTactics = "teamfighttactics.leagueoflegends.com";
inline constexpr std::string_view kSteam = "steampowered.com";
inline constexpr std::string_view kEpicGames = "epicgames.com";
inline constexpr std::string_view kRoblox = "roblox.com";
inline constexpr std::string_view kGarena = "garena.vn";
inline constexpr std::string_view kBattleNet = "battle.net";
inline constexpr std::string_view kMinecraft = "minecraft.net";
inline constexpr std::string_view kHoYoverse = "hoyoverse.com";
inline constexpr std::string_view kWebGamePortals = "webgames.portal";
inline constexpr std::string_view kGamingNews = "gamingnews.media";
// Domains of single game portals and news sites that the two texts above stand for.
inline constexpr std::string_view kY8 = "y8.com";
inline constexpr std::string_view kIgn = "ign.com";
inline constexpr std::string_view kGameK = "gamek.vn";

// Labels of the site rules for pages that are files rather than sites.
inline constexpr std::string_view kPdfDocument = "PDF Document";
inline constexpr std::string_view kLocalDocument = "Local Document";

}  // namespace quorlane::tracker::parser::site
