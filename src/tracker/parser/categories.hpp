#pragma once
// The activity categories: those the classifier hands out, the one idle rows carry, the older
// names still found in stored rows, and the groups the day metrics count each kind under. The
// store and the reports compare stored rows against these same texts, and file browser time
// under the two website keys at the end. Thread: any (constants).
#include <array>
#include <string_view>

namespace quorlane::tracker::parser::category {

// What the classifier gives.
inline constexpr std::string_view kCoreWork = "Core Work";
inline constexpr std::string_view kAiLlms = "AI & LLMs";
inline constexpr std::string_view kResearchReading = "Research & Reading";
inline constexpr std::string_view kCommunication = "Communication";
inline constexpr std::string_view kLeisureSocial = "Leisure & Social";
inline constexpr std::string_view kGaming = "Gaming";
inline constexpr std::string_view kOther = "Other";

// Idle intervals.
inline constexpr std::string_view kIdle = "Idle";

// Names earlier versions stored.
inline constexpr std::string_view kDevelopment = "Development";
inline constexpr std::string_view kProductivity = "Productivity";
inline constexpr std::string_view kDesign = "Design";
inline constexpr std::string_view kAiResearch = "AI / Research";
inline constexpr std::string_view kKnowledgeAi = "Knowledge & AI";
inline constexpr std::string_view kBrowserSearch = "Browser / Search";
inline constexpr std::string_view kNewsInformation = "News & Information";
inline constexpr std::string_view kReadingReference = "Reading & Reference";
inline constexpr std::string_view kEntertainment = "Entertainment";
inline constexpr std::string_view kMediaVideo = "Media / Video";
inline constexpr std::string_view kSocial = "Social";

// The names each kind of time is counted under by the day type and the productive share.
inline constexpr std::array kCoreWorkGroup{kCoreWork, kDevelopment, kProductivity, kDesign};
inline constexpr std::array kAiGroup{kAiLlms, kAiResearch};
inline constexpr std::array kResearchGroup{kResearchReading, kKnowledgeAi};
inline constexpr std::array kCommunicationGroup{kCommunication};
inline constexpr std::array kLeisureGroup{kLeisureSocial, kEntertainment};
inline constexpr std::array kGamingGroup{kGaming};

}  // namespace quorlane::tracker::parser::category

namespace quorlane::tracker::parser::website {

// The key of browser time without a site of its own, and of the pooled rest of a site list.
inline constexpr std::string_view kOtherWebsites = "Other Websites";
// A placeholder site earlier versions stored; it counts under kOtherWebsites.
inline constexpr std::string_view kBrowserNavigation = "Browser Navigation";

}  // namespace quorlane::tracker::parser::website
