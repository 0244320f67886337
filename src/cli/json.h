#pragma once
// A small JSON writer for `--json` output. Texts given to it are UTF-8.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kavlor::cli {

std::string JsonQuote(std::string_view utf8);

class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view name);
  JsonWriter& Value(std::string_view utf8);
  JsonWriter& Value(const char* utf8) { return Value(std::string_view(utf8)); }
  JsonWriter& Value(int64_t number);
  JsonWriter& Value(int number) { return Value(static_cast<int64_t>(number)); }
  JsonWriter& Value(bool flag);
  // The shortest form that reads back the same; null when not finite.
  JsonWriter& Value(double number);
  JsonWriter& Null();
  // Ends the document with a line break.
  void Finish() { out_ << '\n'; }

 private:
  void Separate();
  std::ostream& out_;
  // Per open container: whether it holds an element yet.
  std::vector<bool> hasElement_;
  bool afterKey_ = false;
};

}  // namespace kavlor::cli
