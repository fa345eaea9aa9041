// Runs a fuzz target on files: each file named, and each file inside each folder named. The same
// program serves the fuzzer, which hands it one file per run, and the tests, which replay a whole
// corpus (under AddressSanitizer and UndefinedBehaviorSanitizer in the sanitizer build).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "property.h"

namespace {

std::vector<std::filesystem::path> inputs_named_by(const char* argument) {
  const std::filesystem::path named(argument);
  std::error_code error;
  if (!std::filesystem::is_directory(named, error))
    return {named};
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(named)) {
    if (entry.is_regular_file())
      files.push_back(entry.path());
  }
  std::ranges::sort(files);
  return files;
}

bool replay(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  const std::string contents{std::istreambuf_iterator<char>(stream), {}};
  // A heap block of exactly the input's size: a read past its end is one AddressSanitizer sees.
  const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(contents.size());
  std::ranges::copy(contents, bytes.get());
  LLVMFuzzerTestOneInput(bytes.get(), contents.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n", argv[0]);
    return 2;
  }
  // The tests set this: with a name per input, a report that ends the run says which input it was.
  const bool name_each = std::getenv("ZELTO_FUZZ_NAME_INPUTS") != nullptr;
  std::size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    for (const auto& file : inputs_named_by(argv[i])) {
      if (name_each)
        std::fprintf(stderr, "%s\n", file.c_str());
      if (!replay(file))
        return 1;
      ++replayed;
    }
  }
  // A corpus that went missing must not pass as one whose inputs all held.
  if (replayed == 0) {
    std::fprintf(stderr, "no inputs\n");
    return 1;
  }
  std::fprintf(stderr, "%zu inputs held\n", replayed);
  return 0;
}
