#include "common/file_util.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/call_moments.hpp"
#include "support/test_support.hpp"

namespace quorlane::files {
namespace {

namespace fs = std::filesystem;

std::string content_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Which step of the atomic write the faulty calls break, and how.
enum class Step { kMakeTemp, kWrite, kFchmod, kFsync, kClose, kRename, kLink };

// The fault every test below installs: the `countdown`th call of any step fails with `error`.
// A write that is let through writes at most `write_chunk` bytes, so that long contents take
// several calls, as a slow disk makes them.
struct Fault {
  int countdown = 0;
  int error = 0;
  std::size_t write_chunk = 0;
  Step failed_step = Step::kMakeTemp;
  bool hit = false;
};
Fault injected;

bool should_fail(Step step) {
  if (injected.countdown <= 0 || --injected.countdown != 0) return false;
  injected.hit = true;
  injected.failed_step = step;
  errno = injected.error;
  return true;
}

const AtomicWriteCalls kFaultyCalls{
    [](char* name) { return should_fail(Step::kMakeTemp) ? -1 : ::mkstemp(name); },
    [](int fd, const void* data, std::size_t size) -> ssize_t {
      if (should_fail(Step::kWrite)) return -1;
      return ::write(fd, data,
                     injected.write_chunk > 0 ? std::min(size, injected.write_chunk) : size);
    },
    [](int fd, mode_t mode) { return should_fail(Step::kFchmod) ? -1 : ::fchmod(fd, mode); },
    [](int fd) { return should_fail(Step::kFsync) ? -1 : ::fsync(fd); },
    [](int fd) {
      if (!should_fail(Step::kClose)) return ::close(fd);
      ::close(fd);  // Linux releases the descriptor even when close reports an error
      return -1;
    },
    [](const char* from, const char* to) {
      return should_fail(Step::kRename) ? -1 : ::rename(from, to);
    },
    [](const char* from, const char* to) {
      return should_fail(Step::kLink) ? -1 : ::link(from, to);
    },
};

class WriteFileAtomicTest : public ::testing::Test {
 protected:
  WriteFileAtomicTest() : saved_(TEST_set_atomic_write_calls(kFaultyCalls)) { injected = Fault{}; }
  ~WriteFileAtomicTest() override { TEST_set_atomic_write_calls(saved_); }

  testing::TempDir dir_;
  AtomicWriteCalls saved_;
};

TEST_F(WriteFileAtomicTest, WritesWholeContentWithTheModeGiven) {
  struct Case {
    const char* label;
    std::string content;
    mode_t mode;
    std::size_t chunk;  // 0: every write takes all it is given
  };
  const Case cases[] = {
      {"empty", "", 0600, 0},
      {"text", "{\"a\":1}\n", 0600, 0},
      {"binary with NUL", std::string("a\0b\xff", 4), 0644, 0},
      {"short writes", std::string(10'000, 'x') + "end", 0600, 7},
  };
  for (const Case& c : cases) {
    const fs::path path = dir_.path() / "file.json";
    injected.write_chunk = c.chunk;
    ASSERT_TRUE(write_file_atomic(path, c.content, c.mode)) << c.label;
    EXPECT_EQ(content_of(path), c.content) << c.label;
    EXPECT_EQ(mode_of(path), static_cast<unsigned>(c.mode)) << c.label;
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"file.json"}) << c.label;
  }
}

TEST_F(WriteFileAtomicTest, ReplacesAnExistingFileAndItsMode) {
  const fs::path path = dir_.path() / "enterprise.json";
  ASSERT_TRUE(write_file_atomic(path, "old content that is longer", 0644));
  ASSERT_TRUE(write_file_atomic(path, "new", 0600));
  EXPECT_EQ(content_of(path), "new");
  EXPECT_EQ(mode_of(path), 0600u);
}

// Every step failing in turn, as a full disk, a failing device or a read-only folder makes it:
// the error is the system's text, the old file is whole and no temporary file is left.
TEST_F(WriteFileAtomicTest, FailureAtAnyStepKeepsTheOldFileAndLeavesNothingBehind) {
  const int errors[] = {ENOSPC, EIO, EACCES, EROFS};
  const std::string old_content = "old";
  const std::string new_content(5000, 'n');
  for (const int error : errors) {
    const fs::path path = dir_.path() / "file";
    injected = Fault{};
    ASSERT_TRUE(write_file_atomic(path, old_content, 0600));
    bool finished = false;
    for (int n = 1; n < 100 && !finished; ++n) {
      injected = Fault{n, error, 1000};
      auto written = write_file_atomic(path, new_content, 0600);
      if (!injected.hit) {
        ASSERT_TRUE(written) << "error " << error << ", call " << n;
        EXPECT_EQ(content_of(path), new_content);
        finished = true;
        continue;
      }
      ASSERT_FALSE(written) << "error " << error << ", call " << n;
      EXPECT_EQ(written.error(), os_error_text(error));
      EXPECT_EQ(content_of(path), old_content) << "error " << error << ", call " << n;
      EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"file"})
          << "error " << error << ", call " << n;
    }
    // make_temp, fchmod, five writes of 1000 bytes, fsync, close and rename: each failed once.
    EXPECT_TRUE(finished) << "error " << error;
    fs::remove(path);
  }
}

TEST_F(WriteFileAtomicTest, MissingFolderIsTheSystemsError) {
  injected = Fault{};
  auto written = write_file_atomic(dir_.path() / "missing" / "file", "x", 0600);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), os_error_text(ENOENT));
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

// A root-owned 0644 file that an administrator put beside the program was ignored; what another
// user could have written stays refused.
TEST(ReadFileTest, ASharedPlaceTrustsTheUserAndRootWhenNoOneElseCanWrite) {
  constexpr uid_t kUser = 1000;
  struct Case {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool trusted;
  };
  const Case cases[] = {
      {"the user's own, private", kUser, S_IFREG | 0600, true},
      {"the user's own, readable by all", kUser, S_IFREG | 0644, true},
      {"root's, readable by all", 0, S_IFREG | 0644, true},
      {"the user's own, group-writable", kUser, S_IFREG | 0664, false},
      {"root's, group-writable", 0, S_IFREG | 0620, false},
      {"the user's own, writable by all", kUser, S_IFREG | 0602, false},
      {"another user's", kUser + 1, S_IFREG | 0644, false},
      {"a FIFO of the user's", kUser, S_IFIFO | 0600, false},
      {"a folder of root's", 0, S_IFDIR | 0755, false},
  };
  for (const auto& c : cases) {
    struct stat info {};
    info.st_uid = c.owner;
    info.st_mode = c.mode;
    EXPECT_EQ(trusted_in_shared_place(info, kUser), c.trusted) << c.what;
  }
}

// A FIFO left where a file is looked for blocked open() for ever. Reading runs on a thread here;
// a reader that blocks is released by opening the FIFO's other end, and the case fails.
TEST(ReadFileTest, AFifoOrALinkAtThePathIsNoFile) {
  testing::TempDir dir;
  const fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const Trust trust : {Trust::kAny, Trust::kShared}) {
    std::promise<std::optional<std::string>> read;
    auto result = read.get_future();
    std::thread([&read, &fifo, trust] { read.set_value(read_file(fifo, trust)); }).detach();
    const bool returned = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!returned) {
      const int writer = ::open(fifo.c_str(), O_WRONLY);
      ::close(writer);
    }
    EXPECT_TRUE(returned);
    EXPECT_EQ(result.get(), std::nullopt);
  }

  const fs::path target = dir.path() / "target";
  std::ofstream(target) << "content";
  ::chmod(target.c_str(), 0600);
  fs::create_symlink(target, dir.path() / "link");
  EXPECT_EQ(read_file(dir.path() / "link", Trust::kShared), std::nullopt);
  EXPECT_EQ(read_file(dir.path() / "link", Trust::kAny), "content");
  EXPECT_EQ(read_file(target, Trust::kShared), "content");
}

// The names in `folder`, each with what it is: a file's content, or the kind of another entry.
std::map<std::string, std::string> folder_entries(const fs::path& folder) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string what = "<folder>";
    if (entry.is_symlink()) {
      what = "<link>";
    } else if (entry.is_fifo()) {
      what = "<fifo>";
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      what.assign(std::istreambuf_iterator<char>(in), {});
    }
    found[entry.path().filename().string()] = what;
  }
  return found;
}

// A new file shows under its final name only whole, and never over a taken name; the sweep of a
// start removes only what a killed program left under the temporary names it was given: not a
// file still being written, not other names, nor entries of other kinds.
TEST(PendingFileTest, PublishesOnlyUnderAFreeNameAndTheSweepTakesOnlyLeftovers) {
  testing::TempDir dir;
  const fs::path& folder = dir.path();
  std::ofstream(folder / ".saving-a1b2c3") << "left by a killed save";
  std::ofstream(folder / "saving-x") << "another name";
  std::ofstream(folder / "taken.csv") << "kept";
  fs::create_directory(folder / ".saving-folder");
  fs::create_symlink(folder / "taken.csv", folder / ".saving-link");

  auto file = PendingFile::create(folder, ".saving-", 0600);
  ASSERT_TRUE(file) << file.error();
  const fs::path temporary = file->path();
  EXPECT_EQ(static_cast<unsigned>(fs::status(temporary).permissions() & fs::perms::all), 0600U);
  ASSERT_TRUE(file->write("being "));
  remove_pending_files(folder, ".saving-");
  ASSERT_TRUE(file->write("written"));
  ASSERT_TRUE(file->finish());
  EXPECT_EQ(file->publish_as(folder / "taken.csv"), Result<bool>(false));
  EXPECT_EQ(file->publish_as(folder / ".saving-link"), Result<bool>(false));
  EXPECT_EQ(file->publish_as(folder / "new.csv"), Result<bool>(true));
  EXPECT_EQ(folder_entries(folder),
            (std::map<std::string, std::string>{{"saving-x", "another name"},
                                                {"taken.csv", "kept"},
                                                {".saving-folder", "<folder>"},
                                                {".saving-link", "<link>"},
                                                {"new.csv", "being written"}}));
  EXPECT_FALSE(fs::exists(temporary));
}

// A file never published is removed when it goes away, whatever was written.
TEST(PendingFileTest, AnUnpublishedFileIsRemoved) {
  testing::TempDir dir;
  {
    auto file = PendingFile::create(dir.path(), ".saving-", 0600);
    ASSERT_TRUE(file) << file.error();
    ASSERT_TRUE(file->write("part"));
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// What the sweep of a start takes: only names of exactly the form a save is given (its prefix and
// the six letters or digits mkstemp adds), only regular files of this user, only files no one
// holds locked. A name that merely starts with the prefix, another kind of entry (a link is not
// followed), another user's file and a file still being written stay.
TEST(PendingFileTest, TheSweepTakesOnlyUnlockedFilesOfThisUserUnderTheNamesSavesAreGiven) {
  enum class Kind { kFile, kFolder, kLink, kFifo, kLocked, kOtherUsers };
  struct Case {
    const char* rest;  // after the prefix
    Kind kind;
    bool removed;
  };
  const Case cases[] = {
      {"a1B2c3", Kind::kFile, true},
      {"ZZ0099", Kind::kFile, true},
      {"notes.txt", Kind::kFile, false},
      {"notours", Kind::kFile, false},
      {"", Kind::kFile, false},
      {"abc12", Kind::kFile, false},
      {"ab-c_1", Kind::kFile, false},
      {"ab.c12", Kind::kFile, false},
      {"dir123", Kind::kFolder, false},
      {"lnk123", Kind::kLink, false},
      {"fifo12", Kind::kFifo, false},
      {"lock12", Kind::kLocked, false},
      {"their1", Kind::kOtherUsers, false},
  };
  // Another user's file can only be made by root.
  const bool as_root = ::geteuid() == 0;
  for (const std::string_view prefix : {std::string_view(".quorlane-saving-"), kUploadScratchPrefix,
                                        kImportScratchPrefix, kRestoreScratchPrefix}) {
    SCOPED_TRACE(prefix);
    testing::TempDir dir;
    const fs::path& folder = dir.path();
    std::ofstream(folder / "target.csv") << "kept";
    std::ofstream(folder / ("x" + std::string(prefix) + "a1b2c3")) << "another name";
    std::map<std::string, std::string> expected = {
        {"target.csv", "kept"}, {"x" + std::string(prefix) + "a1b2c3", "another name"}};
    int lock_fd = -1;
    for (const auto& c : cases) {
      const std::string name = std::string(prefix) + c.rest;
      const fs::path path = folder / name;
      switch (c.kind) {
        case Kind::kFile:
        case Kind::kLocked:
        case Kind::kOtherUsers:
          if (c.kind == Kind::kOtherUsers && !as_root) continue;
          std::ofstream(path) << "left";
          if (!c.removed) expected[name] = "left";
          break;
        case Kind::kFolder:
          fs::create_directory(path);
          expected[name] = "<folder>";
          break;
        case Kind::kLink:
          fs::create_symlink(folder / "target.csv", path);
          expected[name] = "<link>";
          break;
        case Kind::kFifo:
          ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
          expected[name] = "<fifo>";
          break;
      }
      if (c.kind == Kind::kOtherUsers) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
      }
      if (c.kind == Kind::kLocked) {
        lock_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(lock_fd, LOCK_EX), 0);
      }
    }
    remove_pending_files(folder, prefix);
    EXPECT_EQ(folder_entries(folder), expected);
    // Once its writer has let it go, the locked file is a leftover like the others.
    ::close(lock_fd);
    expected.erase(std::string(prefix) + "lock12");
    remove_pending_files(folder, prefix);
    EXPECT_EQ(folder_entries(folder), expected);
  }
}

// A save at each of whose moments (before and after each system call it makes, counted from 1)
// another start sweeps the folder: sweeps took a file between its creation and its lock, and
// between its close and its link, and the save failed with "No such file or directory".
int sweep_at = 0;
int save_moments = 0;
fs::path swept_folder;

void sweep_moment() {
  if (++save_moments == sweep_at) remove_pending_files(swept_folder, ".saving-");
}

// The steps of a save into `folder`: the file's final path, or the error of the step that failed.
Result<fs::path> save(const fs::path& folder, const std::string& name, std::string_view content) {
  auto file = PendingFile::create(folder, ".saving-", 0600);
  if (!file) return fail(file.error());
  auto done = file->write(content);
  if (done) done = file->finish();
  if (!done) return fail(done.error());
  auto published = file->publish_as(folder / name);
  if (!published) return fail(published.error());
  if (!*published) return fail(name + " is taken");
  return folder / name;
}

TEST(PendingFileTest, ASweepAtAnyMomentOfASaveLeavesItWhole) {
  testing::TempDir dir;
  const AtomicWriteCalls saved =
      TEST_set_atomic_write_calls(testing::calls_at_moments<sweep_moment>());
  int swept = 0;
  for (sweep_at = 1;; ++sweep_at) {
    SCOPED_TRACE(sweep_at);
    ASSERT_LT(sweep_at, 40);
    swept_folder = dir.path() / std::to_string(sweep_at);
    fs::create_directory(swept_folder);
    save_moments = 0;
    const auto path = save(swept_folder, "report.csv", "whole");
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(folder_entries(swept_folder),
              (std::map<std::string, std::string>{{"report.csv", "whole"}}));
    if (save_moments < sweep_at) break;
    ++swept;
  }
  TEST_set_atomic_write_calls(saved);
  // Before and after each of make_temp, fchmod, write, fsync and link.
  EXPECT_EQ(swept, 10);
}

// Two programs sharing a folder, one saving while the other's start sweeps it again and again:
// every save ends whole under its name, and nothing else is left.
TEST(PendingFileTest, ThousandsOfSavesBesideASweepLoopAllSucceed) {
  constexpr int kSaves = 3000;
  testing::TempDir dir;
  const fs::path& folder = dir.path();
  std::atomic<bool> saving = true;
  std::atomic<int> sweeps = 0;
  std::thread sweeper([&] {
    while (saving) {
      remove_pending_files(folder, ".saving-");
      ++sweeps;
    }
  });
  std::vector<std::string> failures;
  for (int i = 0; i < kSaves; ++i) {
    const std::string name = "file-" + std::to_string(i);
    auto path = save(folder, name, name);
    if (!path) failures.push_back(name + ": " + path.error());
  }
  saving = false;
  sweeper.join();
  EXPECT_EQ(failures, std::vector<std::string>{});
  EXPECT_GT(sweeps.load(), 0);
  const auto entries = folder_entries(folder);
  EXPECT_EQ(entries.size(), static_cast<std::size_t>(kSaves));
  for (const auto& [name, content] : entries) EXPECT_EQ(content, name);
}

}  // namespace
}  // namespace quorlane::files
