// Every way a disk can be in use by the running system, on a fake sysfs, /dev and /proc: such a
// disk is never listed, opened, lettered or wiped; a disk with nothing in use is all of these.
#include "platform/disk_in_use.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "device/root_device.h"
#include "platform/format.h"
#include "platform/linux_volumes.h"
#include "platform/sgio_device.h"
#include "platform/win_error.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Two SATA disks: sda (sg0, PhysicalDrive0) with two partitions, sdb (sg1, PhysicalDrive1) with
// one; a CD-ROM (sg2) and an enclosure (sg3). Device numbers 250:0.. for sda, 250:16.. for sdb.
class DiskInUse : public ::testing::Test {
 public:
  DiskInUse() { Build(); }
  void Build() {
    for (const char* top : {"sys", "dev", "proc"}) fs::remove_all(m_dir.File(top));
    Disk("sda", "0:0:0:0", "sg0", 2);
    Disk("sdb", "1:0:0:0", "sg1", 1);
    Sg("sg2", "2:0:0:0", 5);
    Sg("sg3", "3:0:0:0", 13);
    m_dir.Write("proc/self/mountinfo", "23 22 0:5 / /proc rw - proc proc rw\n");
    m_dir.Write("proc/swaps", "Filename Type Size Used Priority\n");
    for (const char* node : {"sg0", "sg1", "sg2", "sg3", "sda1", "sda2", "sdb1"}) {
      m_dir.Write(std::string("dev/") + node, "");
    }
    m_dir.Write("dev/sda", std::string(64 * 1024, 'a'));
    m_dir.Write("dev/sdb", std::string(64 * 1024, 'b'));
  }
  void Sg(const std::string& sg, const std::string& address, int type) {
    m_dir.Write("sys/devices/h/" + address + "/type", Format("%d\n", type));
    fs::create_directories(m_dir.File("sys/class/scsi_generic/" + sg));
    fs::create_directory_symlink("../../../devices/h/" + address,
                                 m_dir.File("sys/class/scsi_generic/" + sg + "/device"));
  }
  void Disk(const std::string& disk, const std::string& address, const std::string& sg,
            int partitions) {
    Sg(sg, address, 0);
    std::string base = "sys/devices/h/" + address + "/block/" + disk;
    int minor = 16 * (disk.back() - 'a');
    m_dir.Write(base + "/dev", Format("250:%d\n", minor));
    m_dir.Write(base + "/size", "128\n");
    fs::create_directories(m_dir.File(base + "/holders"));
    fs::create_directories(m_dir.File("sys/class/block"));
    fs::create_directory_symlink("../../../" + address, m_dir.File(base + "/device"));
    fs::create_directory_symlink("../../" + base.substr(4), m_dir.File("sys/class/block/" + disk));
    for (int p = 1; p <= partitions; ++p) {
      std::string part = disk + std::to_string(p);
      m_dir.Write(base + "/" + part + "/partition", Format("%d\n", p));
      m_dir.Write(base + "/" + part + "/dev", Format("250:%d\n", minor + p));
      fs::create_directories(m_dir.File(base + "/" + part + "/holders"));
      fs::create_directory_symlink("../../" + base.substr(4) + "/" + part,
                                   m_dir.File("sys/class/block/" + part));
    }
  }
  diskuse::Roots Roots() const {
    diskuse::Roots roots;
    roots.sysfs = m_dir.File("sys");
    roots.dev = m_dir.File("dev");
    roots.proc = m_dir.File("proc");
    return roots;
  }
  SgioBackend Sgio() const { return SgioBackend(Roots().sysfs, Roots().dev, Roots().proc); }
  LinuxVolumeBackend Volumes() const {
    return LinuxVolumeBackend(Roots().sysfs, Roots().dev, Roots().proc);
  }
  // The /dev/sgN paths the real listing gives; its debug output goes to debugFile when given.
  std::vector<std::string> Listed(const std::string& debugFile = "") {
    void* lib = dlopen(ZN_GETDEV_PATH, RTLD_NOW | RTLD_LOCAL);
    EXPECT_TRUE(lib) << dlerror();
    if (!lib) return {};
    // The library's own copy of the debug sink.
    auto setTarget = reinterpret_cast<void (*)(const std::string&)>(
        dlsym(lib,
              "_ZN8platform20SetDebugOutputTargetERKNSt7__cxx1112basic_stringIcSt11char_"
              "traitsIcESaIcEEE"));
    EXPECT_TRUE(setTarget);
    if (setTarget) setTarget(debugFile);
    auto list = reinterpret_cast<void (*)(const char*, const char*, const char*, ROOT_Device*)>(
        dlsym(lib, "ListZnDeviceFromRoots"));
    EXPECT_TRUE(list);
    std::vector<std::string> paths;
    if (list) {
      auto record = std::make_unique<ROOT_Device>();
      diskuse::Roots r = Roots();
      list(r.sysfs.c_str(), r.dev.c_str(), r.proc.c_str(), record.get());
      uint32_t count;
      std::memcpy(&count, record->bytes + 8, 4);
      for (uint32_t i = 0; i < count && i < kRootDeviceMaxEntries; ++i) {
        const char* p =
            reinterpret_cast<const char*>(record->bytes + kRootDeviceEntriesOffset +
                                          kRootDeviceEntrySize * i + kRootDeviceEntryTextSize);
        paths.emplace_back(p, strnlen(p, kRootDeviceEntryTextSize));
      }
    }
    if (setTarget) setTarget("");
    dlclose(lib);
    return paths;
  }
  std::vector<std::string> Lettered() {
    std::vector<std::string> names;
    for (const volumes::Partition& p : Volumes().Partitions()) names.push_back(p.name);
    return names;
  }

  testsupport::TempDir m_dir;
};

TEST_F(DiskInUse, ADiskWithNothingInUseIsListedOpenedAndLettered) {
  EXPECT_EQ(diskuse::WhyInUse("sda", Roots()), "");
  EXPECT_EQ(Listed(), (std::vector<std::string>{m_dir.File("dev/sg0"), m_dir.File("dev/sg1")}))
      << "the CD-ROM and the enclosure are no disks";
  uint32_t error = 0;
  EXPECT_TRUE(Sgio().Open("\\\\.\\PhysicalDrive0", &error)) << error;
  EXPECT_TRUE(Sgio().Open(m_dir.File("dev/sg1"), &error)) << error;
  EXPECT_TRUE(Sgio().Open("\\\\.\\PhysicalDrive3", &error)) << "an enclosure holds no data";
  EXPECT_EQ(Lettered(), (std::vector<std::string>{"sda1", "sda2", "sdb1"}));
}

TEST_F(DiskInUse, EveryWayOfUseKeepsTheDiskAway) {
  struct Case {
    const char* what;
    std::function<void(DiskInUse*)> use;
    bool everyDisk = false;  // a system file that cannot be read leaves every disk in doubt
  };
  const Case cases[] = {
      {"root shown as /dev/root with a partition's number",
       [](DiskInUse* t) {
         t->m_dir.Write("proc/self/mountinfo",
                        "22 1 250:2 / / rw,relatime shared:1 - ext4 /dev/root rw\n");
       }},
      {"whole disk mounted",
       [](DiskInUse* t) {
         t->m_dir.Write("proc/self/mountinfo", "22 1 250:0 / /data rw - ext2 /dev/sda rw\n");
       }},
      {"mounted only in init's namespace",
       [](DiskInUse* t) {
         t->m_dir.Write("proc/1/mountinfo", "22 1 250:1 / /srv rw - ext4 /dev/sda1 rw\n");
       }},
      {"second member of a btrfs file system",
       [](DiskInUse* t) {
         t->m_dir.Write("proc/self/mountinfo", "22 1 0:31 / / rw - btrfs /dev/sdz1 rw\n");
         t->m_dir.Write("sys/fs/btrfs/4b1d/devices/.keep", "");
         fs::create_directory_symlink("../../../class/block/sdz1",
                                      t->m_dir.File("sys/fs/btrfs/4b1d/devices/sdz1"));
         fs::create_directory_symlink("../../../class/block/sda2",
                                      t->m_dir.File("sys/fs/btrfs/4b1d/devices/sda2"));
       }},
      {"swap on a partition, by device number",
       [](DiskInUse* t) {
         fs::remove(t->m_dir.File("dev/sda2"));
         ASSERT_EQ(mknod(t->m_dir.File("dev/swapdev").c_str(), S_IFBLK | 0600, makedev(250, 2)), 0);
         t->m_dir.Write("proc/swaps",
                        "Filename Type Size Used Priority\n/dev/swapdev partition 1 0 -2\n");
       }},
      {"partition held by device-mapper",
       [](DiskInUse* t) {
         t->m_dir.Write("sys/devices/h/0:0:0:0/block/sda/sda1/holders/dm-0", "");
       }},
      {"holds the root file system",
       [](DiskInUse* t) {
         struct stat root;
         ASSERT_EQ(stat("/", &root), 0);
         t->m_dir.Write("sys/devices/h/0:0:0:0/block/sda/sda1/dev",
                        Format("%u:%u\n", major(root.st_dev), minor(root.st_dev)));
       }},
      {"disk held by md",
       [](DiskInUse* t) { t->m_dir.Write("sys/devices/h/0:0:0:0/block/sda/holders/md0", ""); }},
      {"unreadable mount table",
       [](DiskInUse* t) { fs::remove(t->m_dir.File("proc/self/mountinfo")); }, true},
      {"unreadable device number",
       [](DiskInUse* t) { fs::remove(t->m_dir.File("sys/devices/h/0:0:0:0/block/sda/sda2/dev")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build();
    uint32_t error = 0;
    LinuxVolumeBackend backend = Volumes();
    auto volume = backend.Open("\\\\.\\D:", &error);  // sda1, before the use begins
    ASSERT_TRUE(volume) << error;

    c.use(this);
    EXPECT_NE(diskuse::WhyInUse("sda", Roots()), "");
    EXPECT_EQ(diskuse::WhyInUse("sdb", Roots()).empty(), !c.everyDisk);
    std::vector<std::string> others;
    if (!c.everyDisk) others = {"sdb1"};
    EXPECT_EQ(Listed(), c.everyDisk ? std::vector<std::string>()
                                    : std::vector<std::string>{m_dir.File("dev/sg1")});
    fs::create_directories(m_dir.File("dev/disk/by-id"));
    fs::create_symlink("../../sg0", m_dir.File("dev/disk/by-id/ata-OWN"));
    for (std::string path : {std::string("\\\\.\\PhysicalDrive0"), m_dir.File("dev/sg0"),
                             m_dir.File("dev/disk/by-id/ata-OWN")}) {
      error = 0;
      EXPECT_FALSE(Sgio().Open(path, &error)) << path;
      EXPECT_EQ(error, kErrorAccessDenied) << path;
    }
    EXPECT_EQ(Sgio().Open("\\\\.\\PhysicalDrive1", &error) != nullptr, !c.everyDisk)
        << "the numbering stays";
    EXPECT_EQ(Lettered(), others);
    EXPECT_FALSE(volume->DeleteDriveLayout());
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_EQ(m_dir.Read("dev/sda"), std::string(64 * 1024, 'a'));
  }
}

TEST_F(DiskInUse, EachDeviceLeftOutOfTheListingSaysWhy) {
  m_dir.Write("proc/self/mountinfo", "22 1 250:2 / / rw - ext4 /dev/root rw\n");
  const std::string log = m_dir.File("debug.txt");
  EXPECT_EQ(Listed(log), std::vector<std::string>{m_dir.File("dev/sg1")});
  EXPECT_EQ(m_dir.Read("debug.txt"),
            "ListZnDevice: /dev/sg0 left out: mounted on /\r\n"
            "ListZnDevice: /dev/sg2 left out: not a disk (device type 5)\r\n"
            "ListZnDevice: /dev/sg3 left out: not a disk (device type 13)\r\n");
}

}  // namespace
}  // namespace platform
