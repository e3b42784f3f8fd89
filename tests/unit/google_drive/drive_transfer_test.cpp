// Upload to and restore from the cloud drive against a fake provider on 127.0.0.1: the request
// bytes, every error text, and the round trip through the backup file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "backup/backup_file.hpp"
#include "backup/backup_reader.hpp"
#include "backup/long_texts.hpp"
#include "db/settings/settings.hpp"
#include "google_drive/drive_restore.hpp"
#include "google_drive/drive_upload.hpp"
#include "support/fake_provider.hpp"
#include "support/interval_rows.hpp"
#include "support/test_database.hpp"

namespace quorlane::google_drive {
namespace {

using testing::FakeProvider;

// 2026-03-10 12:00:00 UTC.
constexpr std::int64_t kNow = 1773144000000;

// Tests drive `upload_backup_to_drive` and `restore_latest_from_drive` against a `FakeProvider`
// whose base URL becomes the `CloudConfig` endpoints, so every request stays on the local machine.
// Each case builds a `TestDatabase` whose clock reads `kNow` and signs it in by storing a refresh
// token and client id. It then checks three things: the requests the provider recorded (token
// refresh, multipart upload, file list, download), the exact error text in the result, and the
// settings left behind. Restore cases either upload first or seed files with `add_file`; in these
// tests the file added last is the one a restore reads.
TEST(DriveUploadTest, MultipartBodyIsExact) {
  // The payload spliced in below holds the boundary text itself; the frame is built from the file
  // name alone, so the expected body shows that payload passed through unchanged between the two
  // parts.
  const MultipartFrame frame = multipart_frame("quorlane_backup_20250305_140309.qlbak");
  EXPECT_EQ(frame.before + "{\"x\":\"--QuorlaneMultipartBoundary\"}" + std::string(frame.after),
            "--QuorlaneMultipartBoundary\r\n"
            "Content-Type: application/json; charset=UTF-8\r\n\r\n"
            R"({"name":"quorlane_backup_20250305_140309.qlbak","parents":["appDataFolder"]})"
            "\r\n"
            "--QuorlaneMultipartBoundary\r\n"
            "Content-Type: application/octet-stream\r\n\r\n"
            "{\"x\":\"--QuorlaneMultipartBoundary\"}\r\n"
            "--QuorlaneMultipartBoundary--\r\n");
}

TEST(DriveUploadTest, FileNameIsTheLocalTime) {
  // Berlin is one hour ahead of UTC in March; the 999 ms are dropped, so the name shows second 09
  // and not 10.
  testing::ScopedTimeZone tz("Europe/Berlin");
  // 2025-03-05 13:03:09.999 UTC is 14:03:09 in Berlin.
  EXPECT_EQ(backup_file_name(1741179789999), "quorlane_backup_20250305_140309.qlbak");
  // Switches the zone to UTC for the rest of the test, so epoch zero gives the 1970 midnight name.
  testing::ScopedTimeZone utc("UTC");
  EXPECT_EQ(backup_file_name(0), "quorlane_backup_19700101_000000.qlbak");
}

// Each test gets a fresh fake provider and a config pointing at it. `tz_` pins UTC, so a name made
// from `kNow` reads 20260310_120000.
class DriveTransferTest : public ::testing::Test {
 protected:
  DriveTransferTest() {
    // Assigned in the body, once `provider_` is built, because the endpoints come from its base
    // URL.
    cloud_ = CloudConfig{endpoints_at(provider_.base_url()), "builtin-id", "builtin-secret"};
  }

  // The stored client id wins over the config's: the refresh body checked below carries
  // "my-client", not "builtin-id".
  static void sign_in(testing::TestDatabase& store) {
    ASSERT_TRUE(db::set_setting(*store.db().conn, "google_refresh_token", "refresh-1"));
    ASSERT_TRUE(db::set_setting(*store.db().conn, "google_client_id", "my-client"));
  }
  // Rows start one hour before `kNow`, each a minute after the previous; for example, i = 2 starts
  // at kNow − 3,480,000 ms, so no two rows collide as duplicates.
  static void add_rows(testing::TestDatabase& store, int count) {
    for (int i = 0; i < count; ++i) {
      (void)testing::insert_row(*store.db().conn->lock(),
                                testing::span_row(kNow - 3'600'000 + std::int64_t{i} * 60'000, 60,
                                                  "Editor", "Core Work"));
    }
  }
  std::string setting(testing::TestDatabase& store, std::string_view key) {
    return db::get_setting(*store.db().conn, key, "<none>");
  }

  testing::ScopedTimeZone tz_{"UTC"};
  FakeProvider provider_;
  CloudConfig cloud_;
};

TEST_F(DriveTransferTest, UploadSendsTheWholeBackupAndRecordsTheTime) {
  testing::TestDatabase store(kNow);
  sign_in(store);
  // A secret of blanks counts as unset: the refresh body below ends with the config's
  // "builtin-secret".
  ASSERT_TRUE(db::set_setting(*store.db().conn, "google_client_secret", "  "));
  add_rows(store, 3);
  // A refresh reply carrying a new refresh token leaves the stored one alone.
  provider_.answer(
      "/token", FakeProvider::Reply{200, R"({"access_token":"access-9","refresh_token":"other"})"});
  // The name comes from the store's clock, `kNow`, read in the pinned UTC zone.
  const auto name = upload_backup_to_drive(store.db(), cloud_);
  ASSERT_TRUE(name.has_value()) << name.error();
  EXPECT_EQ(*name, "quorlane_backup_20260310_120000.qlbak");

  const auto refresh = provider_.requests_to("/token");
  ASSERT_EQ(refresh.size(), 1U);
  // Field order is fixed, and the secret comes last.
  EXPECT_EQ(refresh[0].body,
            "client_id=my-client&refresh_token=refresh-1&grant_type=refresh_token"
            "&client_secret=builtin-secret");
  const auto upload = provider_.requests_to("/upload/drive/v3/files");
  ASSERT_EQ(upload.size(), 1U);
  EXPECT_EQ(upload[0].target, "/upload/drive/v3/files?uploadType=multipart");
  EXPECT_EQ(upload[0].header("Authorization"), "Bearer access-9");
  EXPECT_EQ(upload[0].header("Content-Type"),
            "multipart/related; boundary=QuorlaneMultipartBoundary");
  // The upload must carry no Expect header at all.
  EXPECT_FALSE(upload[0].has_header("Expect"));

  const auto files = provider_.files();
  ASSERT_EQ(files.size(), 1U);
  EXPECT_EQ(files[0].name, *name);
  // Parsing the stored bytes back proves the provider received a whole readable backup holding all
  // three rows.
  const auto payload = backup::read_backup(files[0].content, "here");
  ASSERT_TRUE(payload.has_value());
  EXPECT_EQ(payload->size(), 3U);
  // Only a successful upload records the time, and it uses the store's clock.
  EXPECT_EQ(setting(store, "google_last_backup_time"), std::to_string(kNow));
  // The "other" refresh token in the reply was not written over the stored one.
  EXPECT_EQ(setting(store, "google_refresh_token"), "refresh-1");
}

TEST_F(DriveTransferTest, UploadErrorsNameTheirStep) {
  // One failing step per case: the path to override, the reply it gives, and the exact error
  // expected.
  struct Case {
    const char* what;
    std::string path;
    std::optional<FakeProvider::Reply> reply;
    std::string error;
  };
  const Case cases[] = {
      {"refresh refused", "/token", FakeProvider::Reply{400, R"({"error":"invalid_grant"})"},
       R"(Lỗi làm mới token Google (HTTP 400): {"error":"invalid_grant"})"},
      {"refresh unreadable", "/token", FakeProvider::Reply{200, "{}"},
       "Lỗi phân tích token phản hồi: missing field `access_token`"},
      {"scope without drive", "/token",
       FakeProvider::Reply{200, R"({"access_token":"a","scope":"email profile"})"},
       "Token Google thiếu quyền Google Drive (các quyền hiện có: email profile). Vui lòng nhấn "
       "'Ngắt kết nối' và đăng nhập lại để cấp quyền Drive."},
      {"drive error message", "/upload/drive/v3/files",
       FakeProvider::Reply{401, R"({"error":{"code":401,"message":"Invalid Credentials"}})"},
       "Google Drive API lỗi (HTTP 401): Invalid Credentials"},
      {"drive error text", "/upload/drive/v3/files", FakeProvider::Reply{403, "Forbidden"},
       "Google Drive API lỗi (HTTP 403): Forbidden"},
      {"not modified", "/upload/drive/v3/files", FakeProvider::Reply{304, ""},
       "Google Drive trả về mã lỗi HTTP 304"},
  };
  for (const auto& c : cases) {
    testing::TestDatabase store(kNow);
    sign_in(store);
    // Overrides only this path; every other endpoint keeps the provider's default success.
    provider_.answer(c.path, c.reply);
    const auto name = upload_backup_to_drive(store.db(), cloud_);
    // Clears the override so the next case starts from the defaults again.
    provider_.answer(c.path, std::nullopt);
    ASSERT_FALSE(name.has_value()) << c.what;
    EXPECT_EQ(name.error(), c.error) << c.what;
    // A failed upload, at any step, leaves the last backup time unset.
    EXPECT_EQ(setting(store, "google_last_backup_time"), "<none>") << c.what;
  }
  // No case, not even one that failed only at the upload step, left a file on the provider.
  EXPECT_TRUE(provider_.files().empty());

  // 204 is a success too.
  testing::TestDatabase store(kNow);
  sign_in(store);
  provider_.answer("/upload/drive/v3/files", FakeProvider::Reply{204, ""});
  EXPECT_TRUE(upload_backup_to_drive(store.db(), cloud_).has_value());
}

// An upload redirected anywhere (a login page, another host) is no upload: the error names the
// redirect, the backup is not sent on, and the last backup time stays unset.
TEST_F(DriveTransferTest, ARedirectedUploadFailsAndIsNotFollowed) {
  // A server that would accept anything with a 200, so a followed redirect would look like a
  // success.
  testing::FakeHttpServer elsewhere([](const testing::RecordedRequest&, httplib::Response& res) {
    res.status = 200;
    res.set_content(R"({"id":"x","name":"y"})", "application/json");
  });
  for (const int status : {302, 303, 307, 308}) {
    testing::TestDatabase store(kNow);
    sign_in(store);
    // Points the upload endpoint at the other server with each redirect status in turn.
    provider_.redirect("/upload/drive/v3/files", status, elsewhere.base_url() + "/upload");
    const auto name = upload_backup_to_drive(store.db(), cloud_);
    ASSERT_FALSE(name.has_value()) << status;
    EXPECT_EQ(name.error(), "Google Drive trả về mã lỗi HTTP " + std::to_string(status));
    EXPECT_EQ(setting(store, "google_last_backup_time"), "<none>") << status;
  }
  // Removes the redirect so the fixture's provider is back to normal.
  provider_.answer("/upload/drive/v3/files", std::nullopt);
  // Not one request, for any status, reached the redirect target.
  EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(DriveTransferTest, NothingIsSentWhenSignedOutOrOutOfReach) {
  testing::TestDatabase store(kNow);
  // Without `sign_in` there is no refresh token, so both calls stop before any network step.
  const auto upload = upload_backup_to_drive(store.db(), cloud_);
  ASSERT_FALSE(upload.has_value());
  EXPECT_EQ(upload.error(), "Chua dang nhap tai khoan Google Drive");
  const auto restore = restore_latest_from_drive(store.db(), cloud_);
  ASSERT_FALSE(restore.has_value());
  EXPECT_EQ(restore.error(), "Chưa đăng nhập tài khoản Google Drive");
  EXPECT_TRUE(provider_.requests().empty());

  sign_in(store);
  // A copy whose endpoints name a provider destroyed at the end of the inner block, so its port no
  // longer answers.
  CloudConfig gone_cloud = cloud_;
  {
    FakeProvider gone;
    gone_cloud.endpoints = endpoints_at(gone.base_url());
  }
  const auto offline = upload_backup_to_drive(store.db(), gone_cloud);
  ASSERT_FALSE(offline.has_value());
  // Token refresh is the first network step, so a provider that cannot be reached is reported with
  // the refresh connection prefix.
  EXPECT_TRUE(offline.error().starts_with("Lỗi kết nối làm mới token Google: ")) << offline.error();
}

TEST_F(DriveTransferTest, WhatWasUploadedIsWhatIsRestored) {
  testing::TestDatabase source(kNow);
  sign_in(source);
  add_rows(source, 5);
  // The source store uploads five rows; the target store below restores them.
  ASSERT_TRUE(upload_backup_to_drive(source.db(), cloud_).has_value());

  testing::TestDatabase target(kNow);
  sign_in(target);
  const auto first = restore_latest_from_drive(target.db(), cloud_);
  ASSERT_TRUE(first.has_value()) << first.error();
  EXPECT_EQ(first->total_records, 5U);
  EXPECT_EQ(first->imported_count, 5U);
  EXPECT_EQ(first->skipped_duplicates, 0U);
  // Restoring the same backup again into the same store imports nothing and counts all five rows
  // as duplicates.
  const auto again = restore_latest_from_drive(target.db(), cloud_);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->imported_count, 0U);
  EXPECT_EQ(again->skipped_duplicates, 5U);
  EXPECT_EQ(target.intervals().size(), 5U);
  // A restore never records a backup time.
  EXPECT_EQ(setting(target, "google_last_backup_time"), "<none>");

  const auto list = provider_.requests_to("/drive/v3/files");
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].target,
            "/drive/v3/files?spaces=appDataFolder&orderBy=createdTime%20desc"
            "&fields=files(id,name,createdTime,size)");
  // The list uses the access token from the provider's default refresh reply.
  EXPECT_EQ(list[0].header("Authorization"), "Bearer access-1");
}

// A store holding a title longer than the backup reader keeps whole (an earlier version stored
// such titles) uploaded backups that no restore could read. Its upload now restores, the title cut
// to the tracker's bound, and so does a backup an earlier build uploaded with the title whole.
TEST_F(DriveTransferTest, AStoreHoldingATitleOf2MiBIsRestored) {
  testing::TestDatabase source(kNow);
  sign_in(source);
  add_rows(source, 2);
  auto row = testing::span_row(kNow - 60'000, 30, "Editor", "Core Work");
  // 2 << 20 = 2,097,152 characters.
  row.window_title = std::string(std::size_t{2} << 20U, 'w');
  (void)testing::insert_row(*source.db().conn->lock(), row);
  const auto stored = source.intervals();
  ASSERT_EQ(stored.size(), 3U);
  auto expected = stored;
  // The restored third row should keep only `kCutTextUnits` of its title.
  expected[2].window_title.resize(backup::kCutTextUnits);
  // Ids are cleared on both sides because the target store assigns its own.
  for (auto& interval : expected) interval.id.reset();
  // Restores the newest backup into a fresh store, which then holds the expected rows.
  auto restore_fresh = [&](std::uint64_t texts_cut) {
    testing::TestDatabase target(kNow);
    sign_in(target);
    const auto result = restore_latest_from_drive(target.db(), cloud_);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->imported_count, 3U);
    EXPECT_EQ(result->texts_cut, texts_cut);
    auto rows = target.intervals();
    for (auto& interval : rows) interval.id.reset();
    EXPECT_EQ(rows, expected);
  };

  ASSERT_TRUE(upload_backup_to_drive(source.db(), cloud_).has_value());
  // The fresh upload already holds the cut title, so the restore cuts nothing.
  restore_fresh(0);
  // This file holds the full 2 MiB title, written directly with `write_backup`. As the newest file
  // it is the one restored, and the restore itself must cut one text.
  provider_.add_file(
      "older", "quorlane_backup_3.qlbak",
      backup::write_backup(backup::BackupMetadata{2, "2.5.5", kNow, "box", "linux", stored.size()},
                           stored));
  restore_fresh(1);
}

TEST_F(DriveTransferTest, OnlyTheNewestFileIsRestoredWhateverItsSize) {
  testing::TestDatabase source(kNow);
  add_rows(source, 1);
  ASSERT_EQ(source.intervals().size(), 1U);
  // A backup beyond the usual 10 MiB reply cap: 600 intervals with 20,000-character titles.
  std::vector<db::ActivityInterval> big(600, source.intervals()[0]);
  for (std::size_t i = 0; i < big.size(); ++i) {
    // Each copy drops the source row's id.
    big[i].id = std::nullopt;
    // Each copy is shifted by i minutes, so none counts as a duplicate of another.
    big[i].start_time += static_cast<std::int64_t>(i) * 60'000;
    big[i].end_time += static_cast<std::int64_t>(i) * 60'000;
    big[i].window_title = std::string(20'000, static_cast<char>('a' + i % 26));
  }
  const std::string big_text = backup::write_backup(
      backup::BackupMetadata{2, "2.5.5", kNow, "box", "linux", big.size()}, big);
  ASSERT_GT(big_text.size(), 10'485'760U);
  // An older file that is not a backup: the restore succeeds only if it fetches the newest file
  // alone.
  provider_.add_file("old", "quorlane_backup_1.qlbak", "not a backup");
  provider_.add_file("new/1 x", "quorlane_backup_2.qlbak", big_text);

  testing::TestDatabase target(kNow);
  sign_in(target);
  const auto result = restore_latest_from_drive(target.db(), cloud_);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->imported_count, 600U);
  // Recorded requests are looked up by the raw id.
  const auto downloads = provider_.requests_to("/drive/v3/files/new/1 x");
  ASSERT_EQ(downloads.size(), 1U);
  // The id is percent-encoded in the path: "/" becomes %2F and the space becomes %20.
  EXPECT_EQ(downloads[0].target, "/drive/v3/files/new%2F1%20x?alt=media");
}

// The download goes to a private file beside the database, removed afterwards, and stops at the
// configured ceiling: a body too large or without end is refused, and nothing is imported.
TEST_F(DriveTransferTest, RestoreStopsAtTheCeilingAndLeavesNoFile) {
  // 256 × 1024 = 262,144 bytes, the figure in the expected error.
  cloud_.restore_max_bytes = std::uint64_t{256} * 1024;
  struct Case {
    const char* what;
    std::optional<std::uint64_t> bytes;
  };
  // 1024 × 1024 bytes is four times the ceiling; `nullopt` streams a body that never ends.
  const Case cases[] = {{"four times the ceiling", 1024 * 1024}, {"without end", std::nullopt}};
  for (const Case& c : cases) {
    testing::TestDatabase store(kNow);
    sign_in(store);
    const auto folder = store.path().parent_path();
    // Looked at from the provider's thread, which may still send after the restore gave up.
    struct Seen {
      std::mutex mutex;
      std::vector<std::filesystem::perms> modes;
    };
    auto seen = std::make_shared<Seen>();
    provider_.add_streamed_file(
        c.what, "quorlane_backup_9.qlbak",
        {c.bytes, [folder, seen] {
           std::error_code ec;
           // The error code keeps the scan from throwing if the folder cannot be read.
           for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
             if (entry.path().filename().string().starts_with(".restore-")) {
               const std::lock_guard lock(seen->mutex);
               seen->modes.push_back(entry.status().permissions());
             }
           }
         }});
    const auto result = restore_latest_from_drive(store.db(), cloud_);
    ASSERT_FALSE(result.has_value()) << c.what;
    EXPECT_EQ(result.error(),
              "Không thể đọc nội dung file sao lưu: the reply is longer than 262144 bytes")
        << c.what;
    {
      const std::lock_guard lock(seen->mutex);
      // At least one temporary file must have existed while the body was streaming.
      ASSERT_FALSE(seen->modes.empty()) << c.what;
      // The first mode seen is read and write for the owner only.
      EXPECT_EQ(seen->modes.front(),
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
          << c.what;
    }
    // When the restore returns, no temporary file is left.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".restore-")) << c.what;
    }
    // Nothing was imported from the partial body.
    EXPECT_EQ(store.query_int("SELECT COUNT(*) FROM activity_intervals"), 0) << c.what;
  }
}

TEST_F(DriveTransferTest, RestoreErrorsNameTheirStep) {
  struct Case {
    const char* what;
    std::string path;
    std::optional<FakeProvider::Reply> reply;
    std::string error;  // exact, or a prefix when it ends with "…"
  };
  // An empty path applies no override, so the provider holds no files and the list comes back
  // empty.
  const Case cases[] = {
      {"empty folder", "", std::nullopt,
       "Không tìm thấy bản sao lưu nào trong Google Drive appDataFolder"},
      {"list without files", "/drive/v3/files", FakeProvider::Reply{200, R"({"kind":"x"})"},
       "Không tìm thấy bản sao lưu nào trong Google Drive appDataFolder"},
      {"list with null files", "/drive/v3/files", FakeProvider::Reply{200, R"({"files":null})"},
       "Không tìm thấy bản sao lưu nào trong Google Drive appDataFolder"},
      {"list refused", "/drive/v3/files",
       FakeProvider::Reply{403, R"({"error":{"message":"Insufficient Permission"}})"},
       "Google Drive API lỗi đọc file (HTTP 403): Insufficient Permission"},
      {"list element without name", "/drive/v3/files",
       FakeProvider::Reply{200, R"({"files":[{"id":"a","name":"n"},{"id":"b"}]})"},
       "Lỗi đọc danh sách tệp Google Drive: missing field `name`"},
      {"download refused", "/drive/v3/files",
       FakeProvider::Reply{200, R"({"files":[{"id":"missing","name":"n"}]})"},
       "Google Drive API lỗi tải file (HTTP 404): File not found"},
      {"refresh refused", "/token", FakeProvider::Reply{401, "nope"},
       "Lỗi làm mới token Google (HTTP 401): nope"},
  };
  for (const auto& c : cases) {
    testing::TestDatabase store(kNow);
    sign_in(store);
    // The override is applied only when a path is given, and it is cleared right after the
    // restore.
    if (!c.path.empty()) provider_.answer(c.path, c.reply);
    const auto result = restore_latest_from_drive(store.db(), cloud_);
    if (!c.path.empty()) provider_.answer(c.path, std::nullopt);
    ASSERT_FALSE(result.has_value()) << c.what;
    EXPECT_EQ(result.error(), c.error) << c.what;
  }

  testing::TestDatabase store(kNow);
  sign_in(store);
  // Bytes that are not valid text fail while the content is being read.
  provider_.add_file("bin", "quorlane_backup_3.qlbak", "\xFF\xFE not text");
  const auto binary = restore_latest_from_drive(store.db(), cloud_);
  ASSERT_FALSE(binary.has_value());
  EXPECT_TRUE(binary.error().starts_with("Không thể đọc nội dung file sao lưu: "))
      << binary.error();
  // Added later, so it is now the newest file; plain text that is not a backup gives the shared
  // unreadable-backup error.
  provider_.add_file("text", "quorlane_backup_4.qlbak", "hello");
  const auto not_backup = restore_latest_from_drive(store.db(), cloud_);
  ASSERT_FALSE(not_backup.has_value());
  EXPECT_EQ(not_backup.error(), std::string(backup::kUnreadableBackup));
}

}  // namespace
}  // namespace quorlane::google_drive
