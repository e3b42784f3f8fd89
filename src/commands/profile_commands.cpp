/*
 * Reads and saves the user's profile and the company info. Incoming records are decoded by field
 * tables that bind each JSON key to a member and its decoder. Outgoing records are written key by
 * key under the same names, so the page gets back the keys it sends.
 */
#include <string>

#include "commands/command_bodies.hpp"
#include "common/json_decode.hpp"
#include "common/json_writer.hpp"
#include "db/settings/settings.hpp"
#include "db/settings/user_profile.hpp"

namespace quorlane::commands {
namespace {

using Profile = db::UserProfileDto;
// Each row names the JSON key, the member it fills and how its value is decoded;
// daily_target_hours is read as a floating-point number, and the other fields as strings.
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

using Company = db::CompanyInfoDto;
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
  // The profile arrives as the object under the "profile" argument; if decoding fails, its error
  // is answered and nothing is written.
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
  // The record is read straight from the store's connection, and this read reports no failure.
  const db::CompanyInfoDto company = db::read_company_info(*(*state)->db.conn);
  std::string out = answer_buffer();
  json::Writer(out)
      .begin_object()
      .member("name", company.name)
      .member("logo_url", company.logo_url)
      .member("website_url", company.website_url)
      .end_object();
  return out;
}

Result<std::string> save_company_info(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  // The company arrives as the object under the "company" argument and is decoded by kCompany; on
  // failure nothing is saved.
  auto company = call.args().record("company", kCompany);
  if (!company) return fail(std::move(company.error()));
  if (auto saved = db::save_company_info(*(*state)->db.conn, *company); !saved) {
    return fail(std::move(saved.error()));
  }
  return std::string(kNullAnswer);
}

}  // namespace quorlane::commands
