#pragma once
// Typed reads of one column of the current row of a statement, with the store's reading rules: an
// integer column must hold an SQLite INTEGER in the target's range, a text column TEXT in valid
// UTF-8; anything else is an error text naming the column. The optional forms read NULL as none.
// `RowReader` applies the same rules to a whole row for scans that leave an unreadable row out.
// Thread: the caller holds the `conn` lock for the statement's whole life.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/result.hpp"
#include "db/sqlite/statement.hpp"

namespace quorlane::db {

[[nodiscard]] Result<std::int64_t> read_int64(const Statement& row, int column);
[[nodiscard]] Result<std::int32_t> read_int32(const Statement& row, int column);
[[nodiscard]] Result<std::optional<std::uint32_t>> read_optional_uint32(const Statement& row,
                                                                        int column);
[[nodiscard]] Result<std::string> read_text(const Statement& row, int column);
[[nodiscard]] Result<std::optional<std::string>> read_optional_text(const Statement& row,
                                                                    int column);

// Reads columns of the current row; a column that breaks its rule reads as a zero value.
class RowReader {
 public:
  explicit RowReader(const Statement& stmt) : stmt_(stmt) {}

  std::int64_t i64(int column);
  std::int32_t i32(int column);
  // An INTEGER or a REAL, as a double.
  double real(int column);
  std::string text(int column);
  // NULL gives none.
  std::optional<std::string> optional_text(int column);
  // The same rules without a copy; valid until the statement steps on.
  std::string_view text_view(int column);
  std::optional<std::string_view> optional_text_view(int column);

  // True when every column read so far kept its rule.
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  template <typename T>
  T take(Result<T> value) {
    if (value) return std::move(*value);
    ok_ = false;
    return T{};
  }

  const Statement& stmt_;
  bool ok_ = true;
};

// Steps through the rows of `stmt`, calling `on_row(stmt)` for each; an `on_row` that answers a
// bool ends the walk early with false. A failing step ends the walk and is its answer (SQLite's
// text): the rows seen before it are never the whole of the rows.
template <typename OnRow>
[[nodiscard]] Result<void> for_each_row(Statement& stmt, OnRow&& on_row) {
  for (;;) {
    auto more = stmt.step();
    if (!more) return fail(std::move(more.error()));
    if (!*more) return {};
    if constexpr (std::is_same_v<std::invoke_result_t<OnRow&, Statement&>, bool>) {
      if (!on_row(stmt)) return {};
    } else {
      on_row(stmt);
    }
  }
}

}  // namespace quorlane::db
