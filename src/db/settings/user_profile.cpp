#include "db/settings/user_profile.hpp"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "db/settings/setting_keys.hpp"

namespace quorlane::db {
namespace {

// The address earlier versions stored; it is replaced by the current default
// when read.
constexpr std::string_view kFormerCompanyWebsite = "https://morlith.vn";

// The value of a decimal text that from_chars found well formed but out of
// range, rounded as strtod rounds it; read in the "C" locale, whatever locale
// the program runs in.
double out_of_range_decimal(const std::string& text) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(text.c_str(), nullptr, c_locale);
}

// A 64-bit float in the usual decimal syntax: optional sign, digits with
// optional fraction and exponent, or inf, infinity, nan in any letter case;
// nothing else, not even blanks.
std::optional<double> parse_decimal(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  if (text.empty() || text.find('(') != std::string_view::npos) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return std::nullopt;
  // A well-formed text beyond the range of a double still converts: to an
  // infinity when too large, to zero or a subnormal when too small.
  if (error == std::errc::result_out_of_range) return out_of_range_decimal(std::string(text));
  if (error != std::errc()) return std::nullopt;
  return value;
}

}  // namespace

UserProfileDto read_user_profile(Guarded<Connection>& conn) {
  UserProfileDto profile;
  profile.name = get_setting(conn, keys::kProfileName, "");
  profile.role = get_setting(conn, keys::kProfileRole, "");
  profile.company = get_setting(conn, keys::kProfileCompany, "");
  profile.bio = get_setting(conn, keys::kProfileBio, "");
  profile.avatar_base64 = get_setting(conn, keys::kProfileAvatar, "");
  profile.daily_target_hours = parse_decimal(get_setting(conn, keys::kProfileDailyTargetHours, ""))
                                   .value_or(defaults::kDailyTargetHours);
  return profile;
}

CompanyInfoDto read_company_info(Guarded<Connection>& conn) {
  CompanyInfoDto company;
  company.name = get_setting(conn, keys::kCompanyName, defaults::kCompanyName);
  company.logo_url = get_setting(conn, keys::kCompanyLogoUrl, defaults::kCompanyLogoUrl);
  company.website_url = get_setting(conn, keys::kCompanyWebsiteUrl, defaults::kCompanyWebsiteUrl);
  if (company.website_url.empty() || company.website_url == kFormerCompanyWebsite) {
    company.website_url = defaults::kCompanyWebsiteUrl;
    (void)set_setting(conn, keys::kCompanyWebsiteUrl, company.website_url);
  }
  return company;
}

Result<void> save_company_info(Guarded<Connection>& conn, const CompanyInfoDto& company) {
  const std::pair<std::string_view, std::string_view> writes[] = {
      {keys::kCompanyName, company.name},
      {keys::kCompanyLogoUrl, company.logo_url},
      {keys::kCompanyWebsiteUrl, company.website_url},
  };
  for (const auto& [key, value] : writes) {
    if (auto written = set_setting(conn, key, value); !written) return written;
  }
  return {};
}

}  // namespace quorlane::db
