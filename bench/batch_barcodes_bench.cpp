// Batch barcodes: many SVG drawings written to a folder by `corvane barcode --batch` in one process, beside
// libzint writing the same symbols as SVG files, and beside one `corvane barcode` process per symbol.
//
// Every symbol of a batch has its own content (EAN-13: consecutive 12-digit numbers; QR: URLs whose lengths
// cycle through versions 5 to 10), so nothing is drawn twice. Each benchmark writes one file per symbol into a
// fresh folder per iteration and reports symbols per second; BENCHMARKS.md holds the ratios of one run:
//
//   CORVANE_BIN=build/release/tools/corvane/corvane build/release/bench/corvane_batch_bench
//       --benchmark_filter='/100000|ProcessPerSymbol' --benchmark_min_time=1   (one command line)
//
// The per-process figure spawns the real tool (CORVANE_BIN, default build/release/tools/corvane/corvane) for a
// sample of symbols; its cost per symbol does not depend on the batch size. All figures are wall-clock time
// (the spawned processes' work is no CPU time of this one).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <zint.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "barcode/BarcodeBatch.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

enum class Kind { Ean13, Qr };

// QR contents of these lengths take versions 5, 6, 7, 8, 9 and 10 in the builder (byte mode, its level).
constexpr int kQrLengths[] = {90, 110, 140, 160, 220, 250};

std::string Content(Kind kind, std::size_t i) {
  char digits[32];
  if (kind == Kind::Ean13) {
    std::snprintf(digits, sizeof digits, "%012zu", 400000000000 + i * 7919);
    return digits;
  }
  std::snprintf(digits, sizeof digits, "%09zu", i);
  std::string url = "https://vesmora.example/invoice/" + std::string(digits) + "?lines=";
  const auto length = static_cast<std::size_t>(kQrLengths[i % std::size(kQrLengths)]);
  while (url.size() < length) url += char('a' + (url.size() + i) % 26);
  return url.substr(0, length);
}

const char* TypeName(Kind kind) { return kind == Kind::Ean13 ? "EAN13" : "QR"; }

// Where the drawings go: CORVANE_BENCH_DIR, else /dev/shm when there is one, so that every contender writes
// to memory and the figures measure the drawing, not the disk (a folder of 100,000 files on a disk without
// directory indexes costs each new file a scan of the folder).
fs::path ScratchRoot() {
  if (const char* given = std::getenv("CORVANE_BENCH_DIR")) return given;
  std::error_code ec;
  return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

fs::path Scratch(const std::string& name) {
  const fs::path folder = ScratchRoot() / ("corvane_batch_bench_" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Removes what a benchmark wrote (memory, when the scratch root is /dev/shm).
void CleanUp(const std::string& name) {
  std::error_code ec;
  fs::remove_all(ScratchRoot() / ("corvane_batch_bench_" + name), ec);
}

std::string BatchFile(Kind kind, std::size_t count) {
  const fs::path path =
      ScratchRoot() / (std::string("corvane_batch_bench_") + TypeName(kind) + "_" + std::to_string(count) + ".jsonl");
  std::ofstream out(path);
  for (std::size_t i = 0; i < count; ++i) {
    out << "{\"type\": \"" << TypeName(kind) << "\", \"content\": \"" << Content(kind, i) << "\", \"file\": \"s" << i
        << "\"}\n";
  }
  return path.string();
}

void BM_Batch_Corvane(benchmark::State& state, Kind kind) {
  const auto count = static_cast<std::size_t>(state.range(0));
  corvane_tool::BarcodeOptions options;
  options.batchFile = BatchFile(kind, count);
  options.scale = 1;
  std::istringstream noInput;
  std::ostringstream err;
  for (auto _ : state) {
    state.PauseTiming();
    options.outDir = Scratch("corvane").string();
    state.ResumeTiming();
    corvane_tool::BatchSummary summary;
    if (corvane_tool::RunBarcodeBatch(options, noInput, err, &summary) != 0 || summary.written != count) {
      state.SkipWithError(("batch failed: " + err.str()).c_str());
      break;
    }
  }
  CleanUp("corvane");
  std::error_code ec;
  fs::remove(options.batchFile, ec);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_Batch_Libzint(benchmark::State& state, Kind kind) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> contents;
  for (std::size_t i = 0; i < count; ++i) contents.push_back(Content(kind, i));
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path folder = Scratch("libzint");
    state.ResumeTiming();
    for (std::size_t i = 0; i < count; ++i) {
      zint_symbol* symbol = ZBarcode_Create();
      symbol->symbology = kind == Kind::Ean13 ? BARCODE_EANX : BARCODE_QRCODE;
      symbol->scale = 1;
      const std::string file = (folder / ("s" + std::to_string(i) + ".svg")).string();
      std::snprintf(symbol->outfile, sizeof symbol->outfile, "%s", file.c_str());
      const int status = ZBarcode_Encode_and_Print(symbol, reinterpret_cast<const unsigned char*>(contents[i].data()),
                                                   static_cast<int>(contents[i].size()), 0);
      ZBarcode_Delete(symbol);
      if (status >= ZINT_ERROR) {
        state.SkipWithError("libzint refused a symbol");
        CleanUp("libzint");
        return;
      }
    }
  }
  CleanUp("libzint");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

std::string CorvaneBinary() {
  const char* given = std::getenv("CORVANE_BIN");
  return given != nullptr ? given : "build/release/tools/corvane/corvane";
}

void BM_Batch_ProcessPerSymbol(benchmark::State& state, Kind kind) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::string binary = CorvaneBinary();
  if (!fs::exists(binary)) {
    state.SkipWithError(("no corvane binary at " + binary + " (set CORVANE_BIN)").c_str());
    return;
  }
  std::size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path folder = Scratch("process");
    state.ResumeTiming();
    for (std::size_t i = 0; i < count; ++i, ++next) {
      const std::string content = Content(kind, next);
      const std::string file = (folder / ("s" + std::to_string(i) + ".svg")).string();
      std::vector<std::string> args{binary,  "barcode", "--type", TypeName(kind), "--content",
                                    content, "--svg",   file,     "--scale",      "1"};
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      pid_t pid = 0;
      int status = 0;
      if (posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
          waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError("a corvane process failed");
        CleanUp("process");
        return;
      }
    }
  }
  CleanUp("process");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK_CAPTURE(BM_Batch_Corvane, ean13, Kind::Ean13)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Batch_Corvane, qr_v5_v10, Kind::Qr)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Batch_Libzint, ean13, Kind::Ean13)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// libzint takes about 4 ms per QR symbol of these versions, so its QR figure uses 10,000 symbols.
BENCHMARK_CAPTURE(BM_Batch_Libzint, qr_v5_v10, Kind::Qr)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Batch_ProcessPerSymbol, ean13, Kind::Ean13)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Batch_ProcessPerSymbol, qr_v5_v10, Kind::Qr)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
