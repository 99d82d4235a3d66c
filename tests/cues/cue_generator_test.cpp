// The committed cue files are exactly what the generator makes, so nobody
// edits them by hand and a change to a sound is always a change to its code.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/cues/cue_expectations.h"
#include "tests/support/run_program.h"


namespace {

// A fresh directory under the system's temp directory, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-cues-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs the generator with these arguments; its exit status, or -1.
int runGenerator(const std::vector<std::string>& arguments) {
  return runProgram(VELTRANE_CUE_GENERATOR, arguments);
}

// Offset of the first byte where a and b differ, or of the end of the shorter.
size_t firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

TEST(CueGenerator, ReproducesTheCommittedFilesByteForByte) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty()) << "cannot make a temp directory";
  // A directory that does not exist yet: the generator creates it.
  const std::filesystem::path output = temp.path() / "out" / "resources";
  ASSERT_EQ(runGenerator({output.string()}), 0);

  for (const CueExpectation& cue : kCueExpectations) {
    SCOPED_TRACE(cueFileName(cue).string());
    const std::vector<uint8_t> generated = readWholeFile(output / cueFileName(cue));
    const std::vector<uint8_t> committed = readWholeFile(committedCuePath(cue));
    ASSERT_FALSE(committed.empty()) << "cannot read " << committedCuePath(cue);
    EXPECT_EQ(generated.size(), committed.size());
    EXPECT_TRUE(generated == committed)
        << "first difference at byte " << firstDifference(generated, committed)
        << "; regenerate with the target veltrane_regenerate_cues";
  }
}

TEST(CueGenerator, WithoutAnOutputDirectoryFailsAndWritesNothing) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty()) << "cannot make a temp directory";
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(temp.path());
  const int status = runGenerator({});
  std::filesystem::current_path(previous);
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1) << "the generator did not run";
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

}  // namespace
