// The bitmap reader on arbitrary bytes; the first byte chooses header-only
// reading.
#include <cstdint>

#include "media/dib_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  kavlor::DibPicture picture = kavlor::ReadDibData({data + 1, size - 1}, (data[0] & 1) != 0);
  (void)kavlor::JudgeLogo(picture);
  std::vector<uint8_t> rgba = kavlor::DibToRgba(picture);
  if (picture.Valid && rgba.size() != uint64_t(uint32_t(picture.Width())) * picture.Height() * 4) {
    __builtin_trap();
  }
  if (picture.Valid && picture.Rows.size() != uint64_t(picture.RowLength) * picture.Height()) {
    __builtin_trap();
  }
  // A whole bitmap is one the full reading takes.
  if (kavlor::WholeBitmapProblem({data + 1, size - 1}).empty() &&
      !kavlor::ReadDibData({data + 1, size - 1}, false).Valid) {
    __builtin_trap();
  }
  return 0;
}
