#pragma once
// Binds JSON texts to plain records, field by field, with the error texts of
// the configuration readers:
//   - a record is a JSON object (keys compared byte for byte, unknown keys read
//     and discarded, a repeated key refused with "duplicate field `k`", the
//     first missing required key in field order reported as "missing field `k`")
//     or a JSON array of its fields in declaration order (a short array takes
//     the defaults of the remaining fields; the first remaining field without
//     one fails with "invalid length n, expected <description>");
//   - anything else fails with "invalid type: <found>, expected <name>".
// Nothing is stored in the caller's record unless the whole value reads.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/json_cursor.h"
#include "util/result.h"

namespace norv::records {

enum class Need : std::uint8_t {
  Required,   // no default: missing in either form is an error
  Defaulted,  // takes the record's initial value when missing
  Nullable,   // optional text: absent when its key is missing; in the array form its element must be
              // there (null allowed)
};

template <class R>
struct Field {
  std::string_view key;
  Need need;
  bool (*read)(json::Cursor&, R&);
};

template <class R>
struct RecordLayout {
  std::string_view name;         // "struct NorvConfig"
  std::string_view description;  // "struct NorvConfig with 11 elements"
  std::span<const Field<R>> fields;
};

// Readers of single values; each fails with the invalid-type text for a value
// of another type.
bool read_value(json::Cursor& c, std::string& out);
bool read_value(json::Cursor& c, bool& out);
bool read_value(json::Cursor& c, double& out);
bool read_value(json::Cursor& c, std::uint32_t& out);
bool read_value(json::Cursor& c, std::optional<std::string>& out);
bool read_value(json::Cursor& c, std::map<std::string, std::string>& out);

// A list of values (records in either form).
template <class T>
bool read_value(json::Cursor& c, std::vector<T>& out);

template <class R, auto Member>
bool read_member(json::Cursor& c, R& record) {
  return read_value(c, record.*Member);
}

template <class R>
bool read_record(json::Cursor& c, const RecordLayout<R>& layout, R& out) {
  const std::size_t count = layout.fields.size();
  R record{};
  std::vector<bool> seen(count, false);
  switch (c.peek()) {
    case json::Token::Object: {
      if (!c.enter_object()) return false;
      bool first = true, done = false;
      std::string key;
      while (c.next_key(first, key, done) && !done) {
        std::size_t index = count;
        for (std::size_t i = 0; i < count; ++i) {
          if (layout.fields[i].key == key) {
            index = i;
            break;
          }
        }
        if (index < count && seen[index]) return c.fail("duplicate field `" + key + "`");
        if (!c.expect_colon()) return false;
        if (index == count) {
          if (!c.skip_value()) return false;
          continue;
        }
        seen[index] = true;
        if (!layout.fields[index].read(c, record)) return false;
      }
      if (c.failed()) return false;
      c.leave();
      for (std::size_t i = 0; i < count; ++i) {
        if (!seen[i] && layout.fields[i].need == Need::Required) {
          return c.fail("missing field `" + std::string(layout.fields[i].key) + "`");
        }
      }
      break;
    }
    case json::Token::Array: {
      if (!c.enter_array()) return false;
      bool first = true, done = false;
      std::size_t i = 0;
      for (; i < count; ++i) {
        if (!c.next_element(first, done)) return false;
        if (done) break;
        if (!layout.fields[i].read(c, record)) return false;
      }
      if (done) {
        for (; i < count; ++i) {
          if (layout.fields[i].need != Need::Defaulted) {
            return c.fail("invalid length " + std::to_string(i) + ", expected " + std::string(layout.description));
          }
        }
      } else {
        if (!c.next_element(first, done)) return false;
        if (!done) return c.fail_at_next("too many elements, expected " + std::string(layout.description));
      }
      c.leave();
      break;
    }
    default: return c.fail_invalid_type(layout.name);
  }
  out = std::move(record);
  return true;
}

template <class T>
bool read_value(json::Cursor& c, std::vector<T>& out) {
  if (c.peek() != json::Token::Array) return c.fail_invalid_type("an array");
  if (!c.enter_array()) return false;
  std::vector<T> items;
  bool first = true, done = false;
  while (c.next_element(first, done) && !done) {
    T item{};
    if (!read_value(c, item)) return false;
    items.push_back(std::move(item));
  }
  if (c.failed()) return false;
  c.leave();
  out = std::move(items);
  return true;
}

// Reads one whole document (nothing but white space after the value) into T.
template <class T>
Result<T> read_document(std::string_view text) {
  json::Cursor cursor(text);
  T value{};
  if (!read_value(cursor, value) || !cursor.expect_end()) return Result<T>::failure(cursor.error());
  return Result<T>::success(std::move(value));
}

}  // namespace norv::records
