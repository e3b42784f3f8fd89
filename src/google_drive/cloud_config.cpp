/*
 * Builds the provider's three real hosts with the client credentials fixed at build time, or a set
 * that points all three hosts at one base.
 */
#include "google_drive/cloud_config.hpp"

namespace quorlane::google_drive {

CloudConfig default_cloud_config() {
  return CloudConfig{
      ProviderEndpoints{"https://accounts.google.com", "https://oauth2.googleapis.com",
                        "https://www.googleapis.com"},
      QUORLANE_GOOGLE_CLIENT_ID,
      QUORLANE_GOOGLE_CLIENT_SECRET,
  };
}

ProviderEndpoints endpoints_at(std::string_view base) {
  const std::string host(base);
  return ProviderEndpoints{host, host, host};
}

}  // namespace quorlane::google_drive
