// The phonebook view at 100, 1000 and 15000 entries, offscreen: the time to
// build its rows (sorting, group headers, guessed names) and to paint one
// screen of them, and the ratio of the 15000-entry paint to the 100-entry
// one, which should stay near 1: only the visible rows are drawn. A
// benchmark, not a test: it fails only when a paint draws nothing.
//
//   build/bench/gui_phonebook_view [--paints 200]
#include <QApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "desk/app_state.h"
#include "storage/settings.h"
#include "views/list_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::micro>(duration).count();
}

kavlor::LocalPhonebook Book(int entries) {
  kavlor::LocalPhonebook book;
  const int memories[] = {kavlor::kMemorySM, kavlor::kMemoryME, kavlor::kMemoryON};
  for (int i = 0; i < entries; ++i) {
    kavlor::PhonebookEntry entry;
    entry.Memory = static_cast<uint8_t>(memories[i % 3]);
    entry.Index = static_cast<int16_t>(i / 3 + 1);
    entry.Name = "Jm\xE9no " + std::to_string((i * 7919) % entries);
    entry.Number = "+420" + std::to_string(600000000 + i);
    entry.Vip = i % 17 == 0;
    book.Entries.Insert(entry);
  }
  book.Counts = {};
  return book;
}

struct Figures {
  double buildUs = 0;
  double paintUs = 0;
};

// False when a paint drew nothing.
bool Measure(int entries, int paints, Figures& figures) {
  kavlor::Settings settings;
  kavlor::AppState state;
  state.Local = Book(entries);
  kavlor::ListWindow list(nullptr, state, settings);
  list.resize(800, 600);
  list.SetUpScroller(list.font());
  const Clock::time_point built = Clock::now();
  list.Refresh();
  figures.buildUs = Microseconds(Clock::now() - built);
  list.ScrollTo(0, static_cast<int>(list.Rows().size()) / 2);

  QImage screen(list.viewport()->size(), QImage::Format_RGB32);
  list.viewport()->render(&screen);  // pictures and glyphs cached first
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < paints; ++i) list.viewport()->render(&screen);
  figures.paintUs = Microseconds(Clock::now() - start) / paints;
  const QRgb background = screen.pixel(0, 0);
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      if (screen.pixel(x, y) != background) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int paints = 200;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--paints") == 0) paints = std::max(1, std::atoi(argv[i + 1]));
  }
  QApplication application(argc, argv);
  std::printf("%8s %14s %14s\n", "entries", "rows (ms)", "paint (us)");
  double first = 0;
  double last = 0;
  for (int entries : {100, 1000, 15000}) {
    Figures figures;
    if (!Measure(entries, paints, figures)) {
      std::fprintf(stderr, "the paint of %d entries drew nothing\n", entries);
      return 1;
    }
    std::printf("%8d %14.2f %14.1f\n", entries, figures.buildUs / 1000, figures.paintUs);
    if (entries == 100) first = figures.paintUs;
    last = figures.paintUs;
  }
  std::printf("paint 15000 / paint 100: %.2f\n", last / first);
  return 0;
}
