#pragma once
// Test input in a heap block of exactly its size, so that AddressSanitizer
// reports any read past its end (a std::string literal would hide it).
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

namespace kavlor {

class ExactBytes {
 public:
  explicit ExactBytes(std::string_view bytes)
      : size_(bytes.size()), data_(std::make_unique<char[]>(bytes.size())) {
    std::copy(bytes.begin(), bytes.end(), data_.get());
  }
  std::string_view View() const { return {data_.get(), size_}; }

 private:
  size_t size_;
  std::unique_ptr<char[]> data_;
};

}  // namespace kavlor
