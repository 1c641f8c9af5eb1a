// Times the decode and convert paths through the exports.
//
//   zavo_benchmark [--benchmark_...] [FILE...]
//
// Without files it takes a few of tests/data, which are small: name real pictures for real figures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "zavo/zavo.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes a file through one path of the library, and returns a ZAVO_... code.
using Work = std::function<int(const uint8_t* data, int len)>;

// One benchmark for a file: `name` starts its title, and `work` runs again in each iteration, so
// it must release whatever it allocates.
struct Path {
  const char* name;
  Work work;
};

Work decode(int format) {
  return [format](const uint8_t* data, int len) {
    int err = ZAVO_OK;
    // An object can come back even when err reports a failure, so both outcomes lead to
    // zavo_dec_uninit_4; for a null object that call only returns -1.
    ZavoDecoder* decoder = zavo_dec_init_4(format, nullptr, nullptr, &err);
    if (err == ZAVO_OK) zavo_dec_decode_buffer_4(decoder, data, len, 0, nullptr, &err);
    zavo_dec_uninit_4(decoder);
    return err;
  };
}

// Asking for the size does all of the work but the last copy.
Work convert(int type, int mode = 0) {
  return [type, mode](const uint8_t* data, int len) {
    int size = 0;
    // With a null buffer and no room, a finished conversion ends in ZAVO_ERR_BUFFER_TOO_SMALL,
    // which the next line turns into ZAVO_OK. The zeros after the mode leave the GIF options off.
    const int code = zavo_dec_zavo2pic_4(data, len, nullptr, &size, {type, 0, mode, 0, 0, nullptr});
    return code == ZAVO_ERR_BUFFER_TOO_SMALL ? ZAVO_OK : code;
  };
}

int convert_to_sequence(const uint8_t* data, int len) {
  int count = 0;
  uint8_t** images = nullptr;
  int* sizes = nullptr;
  const int code = zavo_dec_zavo2picSeq_4(data, len, &count, &images, &sizes, ZAVO_PIC_PNG);
  // The images go before the array that holds their pointers. A failure leaves nothing to release,
  // and the test of images keeps the loop off a null array.
  for (int i = 0; images && i < count; ++i) std::free(images[i]);
  std::free(static_cast<void*>(images));
  std::free(sizes);
  return code;
}

int convert_zolk(const uint8_t* data, int len) {
  uint8_t* jpeg = nullptr;
  int size = 0;
  const int code = zavo_dec_zolk2jpg_4(data, len, &jpeg, &size, /*quality=*/-1);
  std::free(jpeg);
  return code;
}

std::vector<Path> paths_for(const Bytes& file) {
  // Whatever does not begin as a ZERF file is taken for a ZOLK picture, data below 4 bytes
  // included; if it is neither, the conversion fails and measure reports the code.
  if (zavo_dec_isZERF_4(file.data(), static_cast<int>(file.size())) != ZAVO_OK) {
    return {{"convert/jpeg", convert_zolk}};
  }
  return {
      {"decode/yuv", decode(ZAVO_FORMAT_YUV420)},
      {"decode/rgba", decode(ZAVO_FORMAT_RGBA)},
      {"convert/jpeg", convert(ZAVO_PIC_JPEG, ZAVO_QUALITY_STREAM)},
      {"convert/apng", convert(ZAVO_PIC_APNG)},
      {"convert/png_sequence", convert_to_sequence},
      {"convert/gif_per_frame", convert(ZAVO_PIC_GIF, ZAVO_GIF_PALETTE_PER_FRAME)},
      {"convert/gif_global", convert(ZAVO_PIC_GIF, ZAVO_GIF_PALETTE_GLOBAL_SAMPLED)},
  };
}

void measure(benchmark::State& state, const Work& work, const Bytes& file) {
  for ([[maybe_unused]] auto iteration : state) {
    if (const int code = work(file.data(), static_cast<int>(file.size())); code != ZAVO_OK) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError(("failed with code " + std::to_string(code)).c_str());
      break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Removes the --benchmark_ options that it knows from argv and lowers argc, so it must run
  // before the rest is read as file names.
  benchmark::Initialize(&argc, argv);
  std::vector<std::filesystem::path> names(argv + 1, argv + argc);
  if (names.empty()) {
    for (const char* sample : {"still.zerf", "animation.zerf", "alpha.zerf", "still.zolk"}) {
      names.push_back(std::filesystem::path(ZAVO_TEST_DATA) / "files" / sample);
    }
  }

  // Files are read and registered before the first run, which keeps disk access out of the
  // figures; one unreadable file ends the program with nothing measured.
  for (const auto& name : names) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot be read\n", name.string().c_str());
      return EXIT_FAILURE;
    }
    const Bytes file(std::istreambuf_iterator<char>(in), {});
    for (const Path& path : paths_for(file)) {
      const std::string title = std::string(path.name) + "/" + name.filename().string();
      // Registration keeps its own copies of the work and the bytes, since the runs start after
      // `file` has gone out of scope.
      benchmark::RegisterBenchmark(title.c_str(), measure, path.work, file)->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return EXIT_SUCCESS;
}
