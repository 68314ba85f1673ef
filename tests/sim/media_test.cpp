// The drive model's LBA store, DRAM, sensor, sleep and timing parts, as a host sees them.
#include "sim/media.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "sim/controller.h"
#include "sim/station_file.h"
#include "tests/sim/sim_test_util.h"
#include "tests/support/sim_fixture.h"

namespace {

using platform::DataDirection;
using simtest::PhysicalDrive;
using simtest::Send;

std::vector<uint8_t> Random(size_t bytes, uint32_t seed) {
  std::mt19937 g(seed);
  std::vector<uint8_t> v(bytes);
  for (uint8_t& b : v) b = static_cast<uint8_t>(g());
  return v;
}

TEST(Media, ChunkRepeatedOverTheDriveCostsOneChunk) {
  sim::Media media;
  const std::vector<uint8_t> chunk = Random(128 * 512, 1);
  const uint64_t start = 1000;
  for (uint64_t x = start; x < start + 128 * 10000; x += 128) media.Write(x, 128, chunk.data());
  media.Write(start + 128 * 10000, 32, chunk.data());  // a shorter last chunk continues it
  EXPECT_EQ(media.Extents(), 1u);
  EXPECT_EQ(media.StoredBytes(), chunk.size());
  EXPECT_EQ(media.StoredSectors(), 128u * 10000 + 32);
  std::vector<uint8_t> out(128 * 512);
  media.Read(start + 128 * 777, 128, out.data());
  EXPECT_EQ(out, chunk);
  // A read across a chunk boundary starts inside the block.
  media.Read(start + 128 * 5 + 100, 128, out.data());
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 28 * 512),
            std::vector<uint8_t>(chunk.begin() + 100 * 512, chunk.end()));
  // Clearing chunk by chunk gives the memory back.
  std::vector<uint8_t> zeros(128 * 512, 0);
  for (uint64_t x = start; x < start + 128 * 10001; x += 128) media.Write(x, 128, zeros.data());
  EXPECT_EQ(media.Extents(), 0u);
  EXPECT_EQ(media.StoredBytes(), 0u);
}

// Random writes of every kind against a plain sector array.
TEST(Media, AgreesWithAPlainSectorArray) {
  constexpr uint64_t kSectors = 4096;
  sim::Media media;
  std::vector<uint8_t> reference(kSectors * 512, 0);
  std::mt19937 g(7);
  const std::vector<uint8_t> block = Random(64 * 512, 3);
  for (int op = 0; op < 3000; ++op) {
    uint64_t lba = g() % (kSectors - 64);
    uint32_t n = 1 + g() % 64;
    std::vector<uint8_t> data(n * 512);
    switch (g() % 5) {
      case 0:
        break;  // zeros
      case 1:
        std::fill(data.begin(), data.end(), static_cast<uint8_t>(1 + g() % 255));
        break;
      case 2:
        data = Random(n * 512, g());
        break;
      default:  // the shared block, so extents merge
        std::copy(block.begin(), block.begin() + n * 512, data.begin());
        break;
    }
    if (g() % 10 == 0) {
      media.Trim(lba, n);
      std::fill(reference.begin() + lba * 512, reference.begin() + (lba + n) * 512, 0);
    } else {
      media.Write(lba, n, data.data());
      std::copy(data.begin(), data.end(), reference.begin() + lba * 512);
    }
  }
  std::vector<uint8_t> all(kSectors * 512);
  media.Read(0, kSectors, all.data());
  EXPECT_EQ(all, reference);
}

TEST(Media, SectorFaults) {
  sim::Media media;
  std::vector<uint8_t> data(4 * 512, 0x42);
  media.Write(10, 4, data.data());
  media.SetFault(11, sim::Media::Fault::kUnreadable);
  media.SetFault(20, sim::Media::Fault::kUnwritable);
  media.SetFault(12, sim::Media::Fault::kAltered);
  EXPECT_TRUE(media.ReadFails(11, 1));
  EXPECT_TRUE(media.ReadFails(8, 4));
  EXPECT_FALSE(media.ReadFails(12, 8));
  EXPECT_TRUE(media.WriteFails(20, 1));
  EXPECT_FALSE(media.WriteFails(0, 20));
  std::vector<uint8_t> out(4 * 512);
  media.Read(10, 4, out.data());
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 1024),
            std::vector<uint8_t>(data.begin(), data.begin() + 1024));
  EXPECT_NE(std::vector<uint8_t>(out.begin() + 1024, out.begin() + 1536),
            std::vector<uint8_t>(data.begin() + 1024, data.begin() + 1536));
}

TEST(MediaDrive, UnreadableSectorIsRefusedAndDramServesTheMpCode) {
  testsupport::SimStation sim(
      "[Station]\nSlots=1\n[Slot1]\nSectors=100000\nUnreadableLBA=500\nDRAM=32\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  // READ DMA of 8 sectors at 496 as ATA PASS-THROUGH(12).
  auto read = Send(PhysicalDrive(1), {0xA1, 0x14, 0x0E, 0, 8, 0xF0, 0x01, 0, 0xE0, 0xC8},
                   DataDirection::kIn, 8 * 512);
  EXPECT_EQ(read.request.scsiStatus, 2);
  auto clean = Send(PhysicalDrive(1), {0xA1, 0x14, 0x0E, 0, 8, 0x00, 0x02, 0, 0xE0, 0xC8},
                    DataDirection::kIn, 8 * 512);
  EXPECT_EQ(clean.request.scsiStatus, 0);

  sim.slot(1).Inspect([](sim::Controller* d, auto&, auto*) {
    d->SetState(sim::FirmwareState::kMCode);
    return 0;
  });
  std::vector<uint8_t> data = Random(4 * 512, 9);
  auto write = Send(PhysicalDrive(1), {0xA1, 0x16, 0x06, 0, 4, 0x00, 0x10, 0, 0xE0, 0xCA},
                    DataDirection::kOut, 4 * 512, data);
  EXPECT_EQ(write.request.scsiStatus, 0);
  auto back = Send(PhysicalDrive(1), {0xA1, 0x14, 0x0E, 0, 4, 0x00, 0x10, 0, 0xE0, 0xC8},
                   DataDirection::kIn, 4 * 512);
  EXPECT_EQ(back.data, data);
  // 32 MiB end at sector 65,536.
  auto beyond = Send(PhysicalDrive(1), {0xA1, 0x14, 0x0E, 0, 1, 0x00, 0x00, 0x01, 0xE0, 0xC8},
                     DataDirection::kIn, 512);
  EXPECT_EQ(beyond.request.scsiStatus, 2);
  sim.slot(1).Inspect([](sim::Controller* d, auto&, auto*) {
    EXPECT_EQ(d->GetMedia().StoredSectors(), 0u);  // the LBA store saw none of it
    uint8_t info[512];
    d->BuildSystemInfo(info);
    EXPECT_EQ(info[0x138] | info[0x139] << 8 | info[0x13A] << 16, 65536);
    return 0;
  });
}

TEST(MediaDrive, SleepFeatureAndSignalTakeTheCardOffReady) {
  testsupport::SimStation sim("[Station]\nSlots=1\n[Slot1]\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  auto cardState = [&] {
    auto r = Send(PhysicalDrive(1), {0x08, 0xF2, 0x50, 0x00, 0, 0, 0, 0, 0, 0x01},
                  DataDirection::kIn, 14);
    return r.data[13];
  };
  auto native = [&](uint8_t sub, uint8_t value) {
    Send(PhysicalDrive(1), {0x08, 0xF2, 0x50, sub, value}, DataDirection::kUnspecified, 0);
  };
  auto word79 = [&] {
    return sim.slot(1).Inspect([](sim::Controller* d, auto&, auto*) {
      uint8_t id[512];
      d->BuildIdentify(id);
      return id[79 * 2 + 1] & 1;
    });
  };
  native(0x05, 1);  // the signal alone does not put a drive without the feature to sleep
  EXPECT_EQ(cardState(), 0x50);
  native(0x06, 1);
  EXPECT_EQ(word79(), 1);
  EXPECT_EQ(cardState(), 0x80);
  native(0x05, 2);
  EXPECT_EQ(cardState(), 0x50);
  native(0x06, 0);
  EXPECT_EQ(word79(), 0);
}

TEST(MediaDrive, SmartSensorEntriesAndThreshold) {
  testsupport::SimStation sim(
      "[Station]\nSlots=1\n[Slot1]\nTemperature=30,45\nSmartThreshold=1\nEraseTime=3\n");
  ASSERT_TRUE(sim.ok()) << sim.error();
  auto smart = Send(PhysicalDrive(1), {0xA1, 0x08, 0x0E, 0xD0, 1, 0, 0x4F, 0xC2, 0xA0, 0xB0},
                    DataDirection::kIn, 512);
  std::vector<int> temperatures;
  for (size_t at = 2; at + 12 <= 512; at += 12) {
    if (smart.data[at] == 0xC2) temperatures.push_back(smart.data[at + 5]);
  }
  EXPECT_EQ(temperatures, (std::vector<int>{30, 45}));
  // RETURN STATUS answers the exceeded signature in LBA mid and high.
  auto status = Send(PhysicalDrive(1), {0xA1, 0x06, 0x20, 0xDA, 0, 0, 0x4F, 0xC2, 0xA0, 0xB0},
                     DataDirection::kUnspecified, 0);
  ASSERT_GE(status.request.senseLength, 22u);
  const uint8_t* d = status.request.sense + 8;
  EXPECT_EQ(d[9], 0xF4);
  EXPECT_EQ(d[11], 0x2C);
  sim.slot(1).Inspect([](sim::Controller* c, auto&, auto*) {
    uint8_t id[512];
    c->BuildIdentify(id);
    EXPECT_EQ(id[89 * 2], 3);
    return 0;
  });
}

TEST(MediaStationFile, UnusableValuesAreNamed) {
  const char* const bad[] = {"UnreadableLBA=x",    "Temperature=1,2,3,4,5,6,7,8,9",
                             "SmartResetBusy=-2",  "EraseState=0x123",
                             "SdllWindows=q0:1-2", "SdllWindows=r2:1-2",
                             "SdllDelays=1/2/3",   "SdllFail=0.1",
                             "PadSetupFail=4"};
  for (const char* line : bad) {
    sim::StationConfig config;
    std::string error;
    EXPECT_FALSE(sim::ParseStationText(std::string("[Station]\nSlots=1\n[Slot1]\n") + line + "\n",
                                       &config, &error))
        << line;
    std::string key = std::string(line).substr(0, std::string(line).find('='));
    EXPECT_NE(error.find(key), std::string::npos) << error;
  }
  sim::StationConfig config;
  std::string error;
  ASSERT_TRUE(sim::ParseStationText(
      "[Station]\nSlots=1\n[Slot1]\nSdllWindows=w1.0.2@8:48-none; r0:1-2\nSdllFail=*.1.0\n",
      &config, &error))
      << error;
  const sim::DriveConfig& d = config.slots[0].drive;
  ASSERT_EQ(d.sdllWindows.size(), 2u);
  EXPECT_TRUE(d.sdllWindows[0].write);
  EXPECT_EQ(d.sdllWindows[0].channel, 1);
  EXPECT_EQ(d.sdllWindows[0].bank, 0);
  EXPECT_EQ(d.sdllWindows[0].die, 2);
  EXPECT_EQ(d.sdllWindows[0].duty, 8);
  EXPECT_EQ(d.sdllWindows[0].max, sim::DriveConfig::kMissingEdge);
  EXPECT_EQ(d.sdllWindows[1].bank, -1);
  ASSERT_EQ(d.sdllFails.size(), 1u);
  EXPECT_EQ(d.sdllFails[0][0], -1);
}

}  // namespace
