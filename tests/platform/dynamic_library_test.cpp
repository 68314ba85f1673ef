#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/win_error.h"

namespace {

TEST(DynamicLibrary, LoadsResolvesAndFrees) {
  platform::ModuleHandle module = platform::LoadLibrary(ZN_TEST_PLUGIN_PATH);
  ASSERT_NE(module, nullptr) << platform::LastLoadErrorText();
  auto add = platform::GetProcAddressAs<int32_t (*)(int32_t, int32_t)>(module, "ZnTestPluginAdd");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  auto name = platform::GetProcAddressAs<const char* (*)()>(module, "ZnTestPluginName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name()), "zn test plugin");

  // A decorated name finds the plain export; a missing one still fails.
  EXPECT_EQ(platform::GetProcAddress(module, "@ZnTestPluginAdd$qii"), reinterpret_cast<void*>(add));
  EXPECT_EQ(platform::GetProcAddress(module, "@ZnTestPluginMissing$qv"), nullptr);
  EXPECT_EQ(platform::GetProcAddress(module, "ListZnDevice"), nullptr);
  EXPECT_EQ(platform::GetLastError(), platform::kErrorProcNotFound);
  EXPECT_FALSE(platform::LastLoadErrorText().empty());
  EXPECT_EQ(platform::GetProcAddress(module, nullptr), nullptr);
  EXPECT_TRUE(platform::FreeLibrary(module));
}

TEST(DynamicLibrary, MissingLibraryAndNullHandlesFail) {
  EXPECT_EQ(platform::LoadLibrary("./no/such/GetDev.so"), nullptr);
  EXPECT_EQ(platform::GetLastError(), platform::kErrorModNotFound);
  EXPECT_FALSE(platform::LastLoadErrorText().empty());
  EXPECT_EQ(platform::LoadLibrary(""), nullptr);
  EXPECT_EQ(platform::GetProcAddress(nullptr, "ZnTestPluginAdd"), nullptr);
  EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidHandle);
  EXPECT_FALSE(platform::FreeLibrary(nullptr));
}

}  // namespace
