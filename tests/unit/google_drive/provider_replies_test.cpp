// How the provider's replies are read: what is required, what may be absent or null, and what
// makes a reply unreadable.
#include "google_drive/provider_replies.hpp"

#include <gtest/gtest.h>

namespace quorlane::google_drive {
namespace {

// Each case lists a body, whether it reads, and the expected refresh token and scope; every
// readable case has access token "a". Null fields count as absent. A two-element array is read by
// position as access token then refresh token, with no scope. A missing access token, a duplicated
// key, a wrong type, non-JSON text and an empty body all fail.
TEST(ProviderRepliesTest, TokenReplies) {
  struct Case {
    std::string_view body;
    bool ok;
    std::optional<std::string> refresh;
    std::optional<std::string> scope;
  };
  const Case cases[] = {
      {R"({"access_token":"a","refresh_token":"r","scope":"s","expires_in":3599})", true, "r", "s"},
      {R"({"access_token":"a"})", true, std::nullopt, std::nullopt},
      {R"({"access_token":"a","refresh_token":null,"scope":null})", true, std::nullopt,
       std::nullopt},
      {R"(["a","r"])", true, "r", std::nullopt},
      {R"({"refresh_token":"r"})", false, {}, {}},
      {R"({"access_token":"a","access_token":"b"})", false, {}, {}},
      {R"({"access_token":5})", false, {}, {}},
      {R"({"access_token":"a","scope":1})", false, {}, {}},
      {"<html>oops</html>", false, {}, {}},
      {"", false, {}, {}},
  };
  for (const auto& c : cases) {
    const auto token = read_token_response(c.body);
    // ASSERT rather than EXPECT, because the accessors below need the result to hold the matching
    // alternative; the body is streamed to identify the failing case.
    ASSERT_EQ(token.has_value(), c.ok) << c.body;
    if (!c.ok) {
      // Every refusal must carry a non-empty message.
      EXPECT_FALSE(token.error().empty());
      continue;
    }
    EXPECT_EQ(token->access_token, "a");
    EXPECT_EQ(token->refresh_token, c.refresh) << c.body;
    EXPECT_EQ(token->scope, c.scope) << c.body;
  }
  // The exact wording for a missing required field, checked once with a body that has only a
  // scope.
  EXPECT_EQ(read_token_response(R"({"scope":"x"})").error(), "missing field `access_token`");
}

TEST(ProviderRepliesTest, UserInfoReplies) {
  auto full = read_user_info(R"({"id":"1","email":"a@b.c","name":"Ann","picture":"p"})");
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->email, "a@b.c");
  EXPECT_EQ(full->name, "Ann");
  EXPECT_EQ(full->picture, "p");
  auto empty = read_user_info("{}");
  ASSERT_TRUE(empty.has_value());
  // An empty object reads, with email, name and picture all absent.
  EXPECT_FALSE(empty->email || empty->name || empty->picture);
  // A duplicated key or a non-string value makes the whole reply unreadable.
  EXPECT_FALSE(read_user_info(R"({"email":"a","email":"b"})").has_value());
  EXPECT_FALSE(read_user_info(R"({"name":true})").has_value());
}

TEST(ProviderRepliesTest, FileLists) {
  struct Case {
    std::string_view body;
    bool ok;
    std::vector<std::string> ids;
  };
  // Entries keep the reply's order ("b" before "a"). An absent or null `files` reads as an empty
  // list, whatever else the reply holds. One entry without a name, a duplicated key, an object in
  // place of the array, or a numeric id fails the whole list.
  const Case cases[] = {
      {R"({"files":[{"id":"b","name":"n2","createdTime":"t","size":"9"},{"id":"a","name":"n1"}]})",
       true,
       {"b", "a"}},
      {R"({"files":[]})", true, {}},
      {R"({})", true, {}},
      {R"({"files":null,"nextPageToken":"x"})", true, {}},
      {R"({"files":[{"id":"b","name":"n"},{"id":"a"}]})", false, {}},
      {R"({"files":[{"id":"b","name":"n","name":"m"}]})", false, {}},
      {R"({"files":{}})", false, {}},
      {R"({"files":[{"id":1,"name":"n"}]})", false, {}},
  };
  for (const auto& c : cases) {
    const auto files = read_file_list(c.body);
    ASSERT_EQ(files.has_value(), c.ok) << c.body;
    if (!c.ok) continue;
    std::vector<std::string> ids;
    for (const auto& file : *files) ids.push_back(file.id);
    EXPECT_EQ(ids, c.ids) << c.body;
  }
}

TEST(ProviderRepliesTest, DriveErrorDetail) {
  struct Case {
    std::string body;
    std::string detail;
  };
  // Only a string `message` inside an `error` object is picked out; in every other case, including
  // a non-JSON or empty body, the body comes back unchanged.
  const Case cases[] = {
      {R"({"error":{"code":401,"message":"Invalid Credentials"}})", "Invalid Credentials"},
      {R"({"error":{"code":401}})", R"({"error":{"code":401}})"},
      {R"({"error":{"message":5}})", R"({"error":{"message":5}})"},
      {R"({"error":"invalid_grant"})", R"({"error":"invalid_grant"})"},
      {"Forbidden", "Forbidden"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(drive_error_detail(c.body), c.detail) << c.body;
}

}  // namespace
}  // namespace quorlane::google_drive
