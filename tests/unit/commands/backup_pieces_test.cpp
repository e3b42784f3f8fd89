#include "commands/backup_pieces.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace quorlane::commands {
namespace {

namespace fs = std::filesystem;

// The staged files in `folder`.
std::vector<fs::path> staged_files(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(files::kImportScratchPrefix)) {
      found.push_back(entry.path());
    }
  }
  return found;
}

std::string content_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The pieces used to wait in one string, the whole file in memory: they now wait in a file of the
// program's own beside the database, private from the first piece on, removed once the import took
// it, and removed as well when a refused piece or a new import drops it unfinished.
TEST(BackupPiecesTest, PiecesWaitInAPrivateFileThatGoesWithTheImport) {
  testing::TempDir dir;
  const fs::path& folder = dir.path();
  ASSERT_TRUE(stage_backup_piece(folder, "a", 0, 6, "[{"));
  ASSERT_EQ(staged_files(folder).size(), 1U);
  EXPECT_EQ(static_cast<unsigned>(fs::status(staged_files(folder).front()).permissions() &
                                  fs::perms::all),
            0600U);
  ASSERT_TRUE(stage_backup_piece({}, "a", 1, 6, "}]"));
  {
    auto staged = take_staged_backup("a");
    ASSERT_TRUE(staged) << staged.error();
    EXPECT_EQ(content_of(staged->path()), "[{}]");
    EXPECT_EQ(take_staged_backup("a").error(), "The backup import a was not started");
  }
  EXPECT_TRUE(staged_files(folder).empty());

  ASSERT_TRUE(stage_backup_piece(folder, "b", 0, 4, "[]"));
  ASSERT_TRUE(stage_backup_piece(folder, "c", 0, 4, "[]"));
  EXPECT_EQ(staged_files(folder).size(), 1U) << "a new import drops the unfinished one";
  EXPECT_EQ(stage_backup_piece({}, "c", 2, 4, "[]").error(),
            "The backup import c expected piece 1");
  EXPECT_TRUE(staged_files(folder).empty());
}

// A folder where no file can be made refuses the first piece with the system's reason.
TEST(BackupPiecesTest, AFolderThatCannotHoldThePiecesIsAClearError) {
  testing::TempDir dir;
  const auto staged = stage_backup_piece(dir.path() / "missing", "a", 0, 2, "[]");
  ASSERT_FALSE(staged);
  EXPECT_TRUE(staged.error().starts_with("Cannot stage the backup import: No such file"))
      << staged.error();
}

}  // namespace
}  // namespace quorlane::commands
