// The import of a local phonebook file: how its time grows with the number
// of rows, from files in reversed name order (the worst case of inserting
// one by one into a sorted list). Google Benchmark fits the complexity; an
// import that sorts once shows N log N, not N^2. Beyond 15000 rows the list
// is full and the rest is only counted.
//
//   build/bench/local_import [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "storage/local_phonebook.h"

namespace {

namespace fs = std::filesystem;

std::string ReversedFile(int64_t rows) {
  std::string content;
  for (int64_t i = 0; i < rows; ++i) {
    content += "\"SM\"," + std::to_string(i + 1) + ",\"Name " + std::to_string(1000000 - i) +
               "\",\"'+420601" + std::to_string(i) + "\",\" \",145\r\n";
  }
  return content;
}

void Import(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("kavlor-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string file = (folder / "import.csv").string();
  std::ofstream(file, std::ios::binary) << ReversedFile(state.range(0));
  for (auto _ : state) {
    kavlor::LocalPhonebook book;
    const kavlor::LocalImport import = kavlor::ImportLocalPhonebookFile(book, file);
    benchmark::DoNotOptimize(import.Added);
  }
  state.SetComplexityN(state.range(0));
  fs::remove_all(folder);
}

BENCHMARK(Import)->RangeMultiplier(2)->Range(1000, 16000)->Complexity();

}  // namespace

BENCHMARK_MAIN();
