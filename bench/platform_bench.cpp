// Cost of the platform's file layers: INI reads from the cache against a full parse and a
// stat(), reads through another letter case and of a missing file, writes, and the mapping of a
// Windows path.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/format.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/profile_text.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kKeys = 200;
constexpr int kReads = 10000;
constexpr const char* kFile = ".\\Configuration\\System\\bench.ini";

std::string TwoHundredKeys() {
  std::string text = "; bench settings\r\n";
  for (int s = 0; s < 4; ++s) {
    text += Format("[Section %d]\r\n", s);
    for (int k = 0; k < kKeys / 4; ++k) {
      text += Format("Key_%d_%d = value number %d\r\n", s, k, s * 1000 + k);
    }
  }
  return text;
}

// A station folder holding the 200-key file. `old` dates the file back (not written in the last
// second).
struct Station {
  testsupport::TempDir dir;
  platform::StationFolderGuard guard{dir.path()};
  std::vector<std::string> sections, keys;
  std::string host;

  explicit Station(bool old) {
    dir.Write("Configuration/System/bench.ini", TwoHundredKeys());
    host = dir.File("Configuration/System/bench.ini");
    if (old) {
      struct timespec t[2] = {{1000000000, 0}, {1000000000, 0}};
      utimensat(AT_FDCWD, host.c_str(), t, 0);
    }
    for (int i = 0; i < kKeys; ++i) {
      sections.push_back(Format("section %d", i % 4));  // other case than in the file
      keys.push_back(Format("key_%d_%d", i % 4, i / 4));
    }
  }
};

void ReadKeys(benchmark::State& state, bool old, const char* file = kFile) {
  Station station(old);
  char buf[64];
  for (auto _ : state) {
    for (int i = 0; i < kReads; ++i) {
      platform::GetPrivateProfileStringA(station.sections[i % kKeys].c_str(),
                                         station.keys[i % kKeys].c_str(), "", buf, sizeof buf,
                                         file);
      benchmark::DoNotOptimize(buf);
    }
  }
  state.SetItemsProcessed(state.iterations() * kReads);
}

// 10,000 key reads from a 200-key file, answered from the cache.
void BM_ProfileRead10000From200Keys(benchmark::State& state) { ReadKeys(state, true); }
BENCHMARK(BM_ProfileRead10000From200Keys)->Unit(benchmark::kMillisecond);

// The same right after the file changed (a copy that a stamp alone could not vouch for).
void BM_ProfileRead10000From200KeysJustWritten(benchmark::State& state) { ReadKeys(state, false); }
BENCHMARK(BM_ProfileRead10000From200KeysJustWritten)->Unit(benchmark::kMillisecond);

// The same through a file name spelt in another case than on disk.
void BM_ProfileRead10000From200KeysOtherCase(benchmark::State& state) {
  ReadKeys(state, true, ".\\configuration\\SYSTEM\\Bench.INI");
}
BENCHMARK(BM_ProfileRead10000From200KeysOtherCase)->Unit(benchmark::kMillisecond);

// 10,000 reads of a file that does not exist (defaults).
void BM_ProfileRead10000Missing(benchmark::State& state) {
  Station station(true);
  for (auto _ : state) {
    for (int i = 0; i < kReads; ++i) {
      benchmark::DoNotOptimize(
          platform::GetPrivateProfileIntA("General Info", "ScsiTimeOut", 30, ".\\param.ini"));
    }
  }
  state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_ProfileRead10000Missing)->Unit(benchmark::kMillisecond);

// Job threads reading the same file at once.
void BM_ProfileReadIntThreads(benchmark::State& state) {
  static Station* station = nullptr;
  if (state.thread_index() == 0) station = new Station(true);
  for (auto _ : state) {
    for (int i = 0; i < kReads; ++i) {
      benchmark::DoNotOptimize(platform::GetPrivateProfileIntA(
          station->sections[i % kKeys].c_str(), station->keys[i % kKeys].c_str(), 0, kFile));
    }
  }
  state.SetItemsProcessed(state.iterations() * kReads);
  if (state.thread_index() == 0) {
    delete station;
    station = nullptr;
  }
}
BENCHMARK(BM_ProfileReadIntThreads)->Threads(1)->Threads(8)->Unit(benchmark::kMillisecond);

// One stat() of the file, 10,000 times: what a look at the file on every read would cost.
void BM_StatOnly10000(benchmark::State& state) {
  Station station(true);
  struct stat st;
  for (auto _ : state) {
    for (int i = 0; i < kReads; ++i) benchmark::DoNotOptimize(stat(station.host.c_str(), &st));
  }
  state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_StatOnly10000)->Unit(benchmark::kMillisecond);

// What a read would cost without the cache: parsing the whole file once.
void BM_ParseTwoHundredKeys(benchmark::State& state) {
  std::string text = TwoHundredKeys();
  for (auto _ : state) benchmark::DoNotOptimize(platform::ParseProfile(text));
}
BENCHMARK(BM_ParseTwoHundredKeys)->Unit(benchmark::kMicrosecond);

// One value written into the 200-key file (temporary file and rename), with and without the
// flush to the disk.
void BM_ProfileWrite(benchmark::State& state) {
  Station station(true);
  platform::SetProfileFlush(state.range(0) != 0);
  int n = 0;
  for (auto _ : state) {
    platform::WritePrivateProfileStringA("Section 2", "Key_2_10", Format("%d", n++).c_str(), kFile);
  }
  platform::SetProfileFlush(true);
}
BENCHMARK(BM_ProfileWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Mapping a Windows path: spelled as on disk (one lstat), and in another case (a folder scan
// per component).
void BM_HostPath(benchmark::State& state) {
  Station station(true);
  const char* path = state.range(0) ? ".\\configuration\\system\\BENCH.ini" : kFile;
  for (auto _ : state) benchmark::DoNotOptimize(platform::HostPath(path));
}
BENCHMARK(BM_HostPath)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
