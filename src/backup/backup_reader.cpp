/*
 * Reads backup JSON in one pass. ParserFeed supplies the bytes from a string or a stream, and
 * JsonLexer turns them into tokens. JsonWalk checks the grammar with an explicit state and one bit
 * per open container. BackupSax receives each key, scalar and container event and builds the
 * intervals it hands to the sink. Whichever of the lexer, the walk or the receiver refuses first
 * supplies the error. read_backup collects the intervals into a vector, while read_backup_each
 * passes them on as they are read.
 */
#include "backup/backup_reader.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "backup/backup_limits.hpp"
#include "backup/backup_sax.hpp"
#include "backup/json_lexer.hpp"
#include "backup/parser_feed.hpp"

namespace quorlane::backup {
namespace {

// Walks the tokens of one JSON value and what may follow it, checking the grammar, and reports
// each value, key and container to the receiver. The containers open are kept as one bit each.
class JsonWalk {
 public:
  JsonWalk(JsonLexer& lexer, BackupSax& sax) : lexer_(lexer), sax_(sax) {}

  // What the receiver took, or why the text was refused (the lexer's, the grammar's or the
  // receiver's reason, whichever came first).
  Result<BackupTally> run() {
    for (;;) {
      const Token token = lexer_.next();
      if (token == Token::fault) return fail(lexer_.fault());
      // Once the top-level value has closed, only the end of input is accepted: in "[] []" the
      // second "[" is refused, because the first list set expect_ to nothing.
      if (expect_ == Expect::nothing) {
        if (token == Token::end) return BackupTally{sax_.count(), sax_.texts_cut()};
        return refuse("text after the value");
      }
      // When step fails without a reason of its own, the refusal came from the receiver, whose
      // error is returned.
      if (!step(token)) return fail(error_.empty() ? sax_.error() : error_);
    }
  }

 private:
  enum class Expect : std::uint8_t {
    value,
    value_or_end,  // right after "["
    key,
    key_or_end,  // right after "{"
    colon,
    comma_or_end,  // after a value inside a container
    nothing,       // after the whole value: only blanks
  };

  bool refuse_step(std::string_view reason) {
    error_ = "not JSON: " + std::string(reason) + " at byte " + std::to_string(lexer_.offset());
    return false;
  }
  Result<BackupTally> refuse(std::string_view reason) {
    (void)refuse_step(reason);
    return fail(error_);
  }

  bool step(Token token) {
    switch (expect_) {
      case Expect::value_or_end:
        // "[" followed directly by "]" closes the empty list; any other token must start the first
        // element.
        if (token == Token::end_array) return close(false);
        return value(token);
      case Expect::value:
        return value(token);
      case Expect::key_or_end:
        if (token == Token::end_object) return close(true);
        // After "{" a key is expected just as after a comma, except that "}" may close an empty
        // object.
        [[fallthrough]];
      case Expect::key:
        if (token != Token::text) return refuse_step("a member without a name");
        expect_ = Expect::colon;
        return sax_.key(*lexer_.scalar(token).text);
      case Expect::colon:
        // expect_ moves to value even when the colon is missing, since the false return ends the
        // walk anyway.
        expect_ = Expect::value;
        return token == Token::colon || refuse_step("a name without a colon");
      case Expect::comma_or_end:
        if (token == Token::comma) {
          // The innermost open container decides what follows a comma: a key in an object, a value
          // in a list. A trailing comma, as in "[1,]", then fails in value() with "a missing
          // value".
          expect_ = open_.back() ? Expect::key : Expect::value;
          return true;
        }
        if (token == Token::end_object || token == Token::end_array) {
          return close(token == Token::end_object);
        }
        return refuse_step("a missing comma");
      case Expect::nothing:
        break;
    }
    return refuse_step("text after the value");
  }

  bool value(Token token) {
    switch (token) {
      case Token::begin_object:
      case Token::begin_array: {
        const bool object = token == Token::begin_object;
        // The bound is checked before pushing, so at most kMaxNestingDepth containers are ever
        // open, and the next "[" or "{" is refused.
        if (open_.size() == kMaxNestingDepth) {
          return refuse_step("nesting deeper than " + std::to_string(kMaxNestingDepth) + " levels");
        }
        open_.push_back(object);
        expect_ = object ? Expect::key_or_end : Expect::value_or_end;
        return object ? sax_.start_object() : sax_.start_array();
      }
      case Token::text:
      case Token::number:
      case Token::literal_true:
      case Token::literal_false:
      case Token::literal_null:
        // expect_ advances before the receiver sees the scalar; if the receiver refuses, the walk
        // ends regardless.
        after_value();
        return sax_.scalar(lexer_.scalar(token));
      default:
        // An end token here means the input ran out where a value was due, as in "[1,". Any other
        // token, such as ":" or ",", is a missing value.
        return refuse_step(token == Token::end ? "a text cut short" : "a missing value");
    }
  }

  bool close(bool object) {
    // A bracket of the other kind, as "]" in {"a":1], is refused here. open_ is not empty at this
    // point, because close is reached only from states inside a container.
    if (open_.back() != object) return refuse_step("a bracket that closes nothing open");
    open_.pop_back();
    after_value();
    return object ? sax_.end_object() : sax_.end_array();
  }

  void after_value() { expect_ = open_.empty() ? Expect::nothing : Expect::comma_or_end; }

  JsonLexer& lexer_;
  BackupSax& sax_;
  // std::vector<bool> packs the flags, so each nesting level costs one bit.
  std::vector<bool> open_;  // true for an object
  Expect expect_ = Expect::value;
  std::string error_;
};

Result<BackupTally> parse(ParserFeed& feed, std::string_view reading_device,
                          const IntervalSink& take, std::size_t max_text_bytes = kMaxTextBytes) {
  BackupSax sax(reading_device, take);
  JsonLexer lexer(feed, max_text_bytes);
  return JsonWalk(lexer, sax).run();
}

}  // namespace

Result<BackupTally> read_backup_each(std::string_view text, std::string_view reading_device,
                                     const IntervalSink& take) {
  ParserFeed feed(text);
  return parse(feed, reading_device, take);
}

Result<BackupTally> read_backup_each(std::istream& in, std::string_view reading_device,
                                     const IntervalSink& take) {
  ParserFeed feed(in);
  return parse(feed, reading_device, take);
}

Result<std::vector<db::ActivityInterval>> read_backup(std::string_view text,
                                                      std::string_view reading_device,
                                                      std::size_t max_text_bytes) {
  std::vector<db::ActivityInterval> intervals;
  ParserFeed feed(text);
  auto read = parse(
      feed, reading_device,
      [&](db::ActivityInterval&& interval) {
        intervals.push_back(std::move(interval));
        return true;
      },
      max_text_bytes);
  // On failure the intervals already collected are dropped; the vector is returned only for a
  // whole, valid text.
  if (!read) return fail(std::move(read.error()));
  return intervals;
}

}  // namespace quorlane::backup
