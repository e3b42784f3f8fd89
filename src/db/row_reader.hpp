#pragma once
// Typed reads of one column of the current row of a statement, with the store's reading rules: an
// integer column must hold an SQLite INTEGER in the target's range, a text column TEXT in valid
// UTF-8; anything else is an error text naming the column. The optional forms read NULL as none.
// Thread: the caller holds the `conn` lock.
#include <cstdint>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "db/statement.hpp"

namespace quorlane::db {

[[nodiscard]] Result<std::int64_t> read_int64(const Statement& row, int column);
[[nodiscard]] Result<std::int32_t> read_int32(const Statement& row, int column);
[[nodiscard]] Result<std::optional<std::uint32_t>> read_optional_uint32(const Statement& row,
                                                                        int column);
[[nodiscard]] Result<std::string> read_text(const Statement& row, int column);
[[nodiscard]] Result<std::optional<std::string>> read_optional_text(const Statement& row,
                                                                    int column);

}  // namespace quorlane::db
