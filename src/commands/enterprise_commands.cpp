/*
 * Bodies for the organisation commands: reading the enrollment status, running a sync, and saving
 * an enrollment. Each finds the configuration through the platform's config places. The status and
 * sync bodies also need the store's state, and they answer its error when it is absent.
 */
#include <string>

#include "commands/command_bodies.hpp"
#include "common/text.hpp"
#include "enterprise/enrollment.hpp"
#include "enterprise/enterprise_config.hpp"
#include "enterprise/enterprise_status.hpp"
#include "enterprise/enterprise_upload.hpp"

namespace quorlane::commands {

Result<std::string> get_enterprise_status(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  return enterprise::write_enterprise_status(
      enterprise::read_enterprise_status((*state)->db, enterprise::config_places(call.platform())));
}

Result<std::string> enterprise_sync_now(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto sent = enterprise::enterprise_sync_blocking((*state)->db,
                                                   enterprise::config_places(call.platform()));
  if (!sent) return fail(std::move(sent.error()));
  // The value returned by the sync is answered as its std::to_string text, a bare number in the
  // JSON answer.
  return std::to_string(*sent);
}

Result<std::string> enterprise_enroll(CommandCall& call) {
  const ArgReader& args = call.args();
  // The four arguments are read in turn, and the first one that fails answers its error, so
  // nothing is saved until all of them pass.
  auto server_url = args.text("serverUrl");
  if (!server_url) return fail(std::move(server_url.error()));
  auto token = args.text("token");
  if (!token) return fail(std::move(token.error()));
  auto organization = args.text("organizationName");
  if (!organization) return fail(std::move(organization.error()));
  auto allow_pause = args.optional_boolean("allowPause");
  if (!allow_pause) return fail(std::move(allow_pause.error()));
  auto path = enterprise::save_enterprise_config(enterprise::config_places(call.platform()),
                                                 *server_url, *token, *organization, *allow_pause);
  if (!path) return fail(std::move(path.error()));
  // The saved path is answered as plain text, because the row is kText; it is made valid UTF-8
  // first so that a path with bad bytes can still be sent.
  return text::to_valid_utf8(*path);
}

}  // namespace quorlane::commands
