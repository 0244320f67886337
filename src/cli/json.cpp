/*
 * Writes JSON straight to a stream, piece by piece, without building a tree. Keys, values and
 * opening brackets first go through Separate, which decides on the comma from a stack with one
 * flag per open container. Callers must pair each Begin with its End, because the End calls pop
 * that stack unconditionally.
 */
#include "cli/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kavlor::cli {

std::string JsonQuote(std::string_view utf8) {
  std::string out = "\"";
  // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as below 0x20; they pass through
  // unchanged.
  for (unsigned char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\u%04x", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

void JsonWriter::Separate() {
  // The key has already written the comma for its value. In {"a":1,"b":2} the 1 clears afterKey_
  // and the key b then writes the comma.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasElement_.empty()) {
    if (hasElement_.back()) out_ << ',';
    hasElement_.back() = true;
  }
}

JsonWriter& JsonWriter::BeginObject() {
  Separate();
  out_ << '{';
  hasElement_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  out_ << '}';
  hasElement_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  Separate();
  out_ << '[';
  hasElement_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  out_ << ']';
  hasElement_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  Separate();
  out_ << JsonQuote(name) << ':';
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::Value(std::string_view utf8) {
  Separate();
  out_ << JsonQuote(utf8);
  return *this;
}

JsonWriter& JsonWriter::Value(int64_t number) {
  Separate();
  out_ << number;
  return *this;
}

JsonWriter& JsonWriter::Value(double number) {
  // JSON has no infinity or NaN. Null writes its own separator, so this test must come before
  // Separate.
  if (!std::isfinite(number)) return Null();
  Separate();
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, number);
  out_ << std::string_view(text, static_cast<size_t>(result.ptr - text));
  return *this;
}

JsonWriter& JsonWriter::Value(bool flag) {
  Separate();
  out_ << (flag ? "true" : "false");
  return *this;
}

JsonWriter& JsonWriter::Null() {
  Separate();
  out_ << "null";
  return *this;
}

}  // namespace kavlor::cli
