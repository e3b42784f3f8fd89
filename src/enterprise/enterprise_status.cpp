#include "enterprise/enterprise_status.hpp"

#include "common/json_writer.hpp"
#include "db/database.hpp"
#include "db/intervals/upload_rows.hpp"
#include "db/settings/settings.hpp"
#include "enterprise/enrollment.hpp"
#include "enterprise/upload_request.hpp"

namespace quorlane::enterprise {

EnterpriseStatus read_enterprise_status(db::Database& db, const ConfigPlaces& places) {
  auto search = find_enterprise_config(places);
  const auto& config = search.config;
  const std::int64_t last =
      db::parse_stored_i64(db::get_setting(*db.conn, db::kEnterpriseLastSyncTimeKey, "0"))
          .value_or(0);
  EnterpriseStatus status;
  status.pending_count = db::count_pending_rows(db, db::open_interval_row_id(db));
  status.problem = std::move(search.problem);
  if (!config) return status;
  if (!status.problem && !is_header_safe(config->employee_token)) {
    status.problem = "Uploads are refused: the employee token holds a control character";
  }
  status.is_enrolled = true;
  status.organization_name = config->organization_name;
  status.server_url = config->server_url;
  status.employee_token_masked = mask_token(config->employee_token);
  if (last > 0) status.last_sync_time = last;
  status.allow_pause = config->allow_pause;
  status.sync_interval_seconds = config->sync_interval_seconds;
  return status;
}

std::string write_enterprise_status(const EnterpriseStatus& status) {
  std::string out;
  json::Writer w(out);
  w.begin_object()
      .member("is_enrolled", status.is_enrolled)
      .member("organization_name", status.organization_name)
      .member("server_url", status.server_url)
      .member("employee_token_masked", status.employee_token_masked)
      .member("last_sync_time", status.last_sync_time)
      .member("pending_count", status.pending_count)
      .member("allow_pause", status.allow_pause)
      .member("sync_interval_seconds", status.sync_interval_seconds);
  // Only when there is one, so that a working configuration's answer keeps its eight keys.
  if (status.problem) w.member("problem", *status.problem);
  w.end_object();
  return out;
}

}  // namespace quorlane::enterprise
