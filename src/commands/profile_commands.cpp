#include <string>

#include "commands/command_bodies.hpp"
#include "common/json_decode.hpp"
#include "common/json_writer.hpp"
#include "db/settings.hpp"

namespace quorlane::commands {
namespace {

// The company card shown in the sidebar.
struct CompanyInfoDto {
  std::string name;
  std::string logo_url;
  std::string website_url;
};

constexpr std::string_view kDefaultCompanyName = "Morlith";
constexpr std::string_view kDefaultCompanyLogo = "/morlith-logo.png";
constexpr std::string_view kDefaultCompanyWebsite = "https://www.morlith.com";
// The address earlier versions stored; it is replaced by the current default when read.
constexpr std::string_view kFormerCompanyWebsite = "https://morlith.vn";

using Profile = db::UserProfileDto;
constexpr json::FieldSpec<Profile> kProfileFields[] = {
    {"name", json::field_decoder<Profile, std::string, &Profile::name, json::decode_string>},
    {"role", json::field_decoder<Profile, std::string, &Profile::role, json::decode_string>},
    {"company", json::field_decoder<Profile, std::string, &Profile::company, json::decode_string>},
    {"bio", json::field_decoder<Profile, std::string, &Profile::bio, json::decode_string>},
    {"avatar_base64",
     json::field_decoder<Profile, std::string, &Profile::avatar_base64, json::decode_string>},
    {"daily_target_hours",
     json::field_decoder<Profile, double, &Profile::daily_target_hours, json::decode_f64>},
};
constexpr json::RecordSpec<Profile> kProfile{"UserProfileDto", kProfileFields};

using Company = CompanyInfoDto;
constexpr json::FieldSpec<Company> kCompanyFields[] = {
    {"name", json::field_decoder<Company, std::string, &Company::name, json::decode_string>},
    {"logo_url",
     json::field_decoder<Company, std::string, &Company::logo_url, json::decode_string>},
    {"website_url",
     json::field_decoder<Company, std::string, &Company::website_url, json::decode_string>},
};
constexpr json::RecordSpec<Company> kCompany{"CompanyInfoDto", kCompanyFields};

}  // namespace

Result<std::string> save_profile(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto profile = call.args().record("profile", kProfile);
  if (!profile) return fail(std::move(profile.error()));
  if (auto saved = db::save_profile_settings((*state)->db, std::move(*profile)); !saved) {
    return fail(std::move(saved.error()));
  }
  return std::string(kNullAnswer);
}

Result<std::string> get_company_info(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto& conn = *(*state)->db.conn;
  const std::string name = db::get_setting(conn, "company_name", kDefaultCompanyName);
  const std::string logo = db::get_setting(conn, "company_logo_url", kDefaultCompanyLogo);
  std::string website = db::get_setting(conn, "company_website_url", kDefaultCompanyWebsite);
  if (website.empty() || website == kFormerCompanyWebsite) {
    website = kDefaultCompanyWebsite;
    // Best effort: a failed write is tried again at the next call.
    (void)db::set_setting(conn, "company_website_url", website);
  }
  std::string out = answer_buffer();
  json::Writer(out)
      .begin_object()
      .member("name", name)
      .member("logo_url", logo)
      .member("website_url", website)
      .end_object();
  return out;
}

Result<std::string> save_company_info(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto company = call.args().record("company", kCompany);
  if (!company) return fail(std::move(company.error()));
  auto& conn = *(*state)->db.conn;
  for (const auto& [key, value] : {std::pair{"company_name", &company->name},
                                   std::pair{"company_logo_url", &company->logo_url},
                                   std::pair{"company_website_url", &company->website_url}}) {
    if (auto saved = db::set_setting(conn, key, *value); !saved) {
      return fail(std::move(saved.error()));
    }
  }
  return std::string(kNullAnswer);
}

}  // namespace quorlane::commands
