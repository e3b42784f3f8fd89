#include "tracker/parser/site_rules.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace quorlane::tracker::parser {
namespace {

TEST(SiteRulesTest, ExtractSiteFromTitleEnd) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      // The candidate after " - " has a space and is too long, so the one after " | " counts.
      {"A - Some longer page name | Part.One.Two", "part.one.two"},
      {"A - B | Part.One.Two", "B | Part.One.Two"},  // a label of at most 24 bytes
      {"a - b - c", "c"},
      {"x - A.B", "A.B"},  // too short to be a domain, kept as a label
      {"x - httpd", std::nullopt},
      {"x - 2024", std::nullopt},
      {"x - ٢٠٢٤", std::nullopt},   // Arabic-Indic digits are numeric too
      {"x - Ⅻ", std::nullopt},      // so is a Roman numeral
      {"x - 2024 ", std::nullopt},  // trimmed first
      {"Page · Docs.Example.COM", "docs.example.com"},
      {"Tin tức • Báo Mới", "Báo Mới"},
      {"x - ", std::nullopt},
      {"Page | Site - ", "Site -"},  // an empty candidate moves on to the next separator
      {"A - " + std::string(25, 'a'), std::nullopt},
      {"A - " + std::string(24, 'a'), std::string(24, 'a')},
      {"A - " + std::string(56, 'a') + ".com", std::string(56, 'a') + ".com"},
      {"A - " + std::string(57, 'a') + ".com", std::nullopt},
      {"no separator here", std::nullopt},
  };
  for (const auto& [title, expected] : cases) {
    EXPECT_EQ(extract_site_from_title(title), expected) << title;
  }
}

}  // namespace
}  // namespace quorlane::tracker::parser
