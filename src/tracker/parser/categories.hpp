#pragma once
// The activity categories the classifier hands out. The store and the reports compare stored rows
// against these same texts. Thread: any (constants).
#include <string_view>

namespace quorlane::tracker::parser::category {

inline constexpr std::string_view kCoreWork = "Core Work";
inline constexpr std::string_view kAiLlms = "AI & LLMs";
inline constexpr std::string_view kResearchReading = "Research & Reading";
inline constexpr std::string_view kCommunication = "Communication";
inline constexpr std::string_view kLeisureSocial = "Leisure & Social";
inline constexpr std::string_view kGaming = "Gaming";
inline constexpr std::string_view kOther = "Other";

}  // namespace quorlane::tracker::parser::category
