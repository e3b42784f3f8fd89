#pragma once
// The keys of the settings table and the value each reader falls back on when a
// key has no row (the idle threshold's default is the tracker's own). Every
// reader and writer names a key through these constants, so a key is spelled
// once.
#include <string_view>

namespace quorlane::db::keys {

inline constexpr std::string_view kIdleThresholdSeconds = "idle_threshold_seconds";
inline constexpr std::string_view kLanguage = "language";
inline constexpr std::string_view kTheme = "theme";
inline constexpr std::string_view kPalette = "palette";

inline constexpr std::string_view kProfileName = "profile_name";
inline constexpr std::string_view kProfileRole = "profile_role";
inline constexpr std::string_view kProfileCompany = "profile_company";
inline constexpr std::string_view kProfileBio = "profile_bio";
inline constexpr std::string_view kProfileAvatar = "profile_avatar_base64";
inline constexpr std::string_view kProfileDailyTargetHours = "profile_daily_target_hours";

inline constexpr std::string_view kCompanyName = "company_name";
inline constexpr std::string_view kCompanyLogoUrl = "company_logo_url";
inline constexpr std::string_view kCompanyWebsiteUrl = "company_website_url";

}  // namespace quorlane::db::keys

namespace quorlane::db::defaults {

inline constexpr std::string_view kLanguage = "en";
inline constexpr std::string_view kTheme = "system";
inline constexpr std::string_view kPalette = "default";
inline constexpr double kDailyTargetHours = 6.0;

inline constexpr std::string_view kCompanyName = "Morlith";
inline constexpr std::string_view kCompanyLogoUrl = "/morlith-logo.png";
inline constexpr std::string_view kCompanyWebsiteUrl = "https://www.morlith.com";

}  // namespace quorlane::db::defaults
