#pragma once
// The user profile and the company card as stored under their setting keys,
// read with their defaults and written key by key. Thread: any. Locks: each
// call takes `conn` once per key, so the caller must not hold it.
#include "common/guarded.hpp"
#include "common/result.hpp"
#include "db/settings/settings.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// The company card shown in the sidebar.
struct CompanyInfoDto {
  std::string name;
  std::string logo_url;
  std::string website_url;
};

// The stored profile; the daily target is the stored decimal text (optional
// sign, digits with optional fraction and exponent, or inf, infinity, nan in
// any letter case; no blanks), 6 when it is missing or anything else.
[[nodiscard]] UserProfileDto read_user_profile(Guarded<Connection>& conn);

// The stored company card with its defaults. An empty website, or the address
// earlier versions stored, reads as the current default, which is then written
// back (best effort: a failed write is tried again at the next read).
[[nodiscard]] CompanyInfoDto read_company_info(Guarded<Connection>& conn);

// Writes the three company keys in order; the first failing write ends the call
// with its error, and the keys written before it keep their new values.
[[nodiscard]] Result<void> save_company_info(Guarded<Connection>& conn,
                                             const CompanyInfoDto& company);

}  // namespace quorlane::db
