// The real Secret Service: run through scripts/test-session, which starts a private D-Bus
// session with a freshly unlocked GNOME Keyring. Outside it the test is skipped, so it never
// touches the developer's own keyring.
#include "settings/secret_service_store.hpp"

#include <cstdlib>

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "core/files.hpp"
#include "settings/app_settings.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

bool in_test_session() {
  const char* flag = std::getenv("PANELWRIGHT_TEST_SESSION");
  return flag && std::string_view(flag) == "1";
}

// Items of the schema in every collection, locked or not.
int api_key_items() {
  static const SecretSchema schema = {"app.panelwright.ApiKey", SECRET_SCHEMA_DONT_MATCH_NAME, {{nullptr}}};
  g_autoptr(GError) error = nullptr;
  g_autoptr(SecretService) service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (!service) return -1;
  g_autoptr(GHashTable) attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("xdg:schema"), const_cast<char*>("app.panelwright.ApiKey"));
  g_autolist(SecretItem) items =
      secret_service_search_sync(service, &schema, attributes, SECRET_SEARCH_ALL, nullptr, &error);
  return static_cast<int>(g_list_length(items));
}

// True when some file below `folder` holds `needle` in plain text.
bool any_file_holds(const fs::path& folder, std::string_view needle) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    if (auto bytes = read_file_bytes(it->path()); bytes && bytes->find(needle) != std::string::npos) return true;
  }
  return false;
}

class SecretServiceKeyring : public testing::TempDirTest {};

// One test only: the keyring holds one item, and tests run in parallel processes.
TEST_F(SecretServiceKeyring, StoresReplacesAndReadsOneItem) {
  if (!in_test_session()) GTEST_SKIP() << "run through scripts/test-session (private keyring)";
  SecretServiceStore store(std::chrono::seconds(30));
  ASSERT_TRUE(store.save_api_key("first-key-0000001")) << "keyring not reachable";
  EXPECT_EQ(store.read_api_key(), "first-key-0000001");
  ASSERT_TRUE(store.save_api_key("second-key-000002"));
  EXPECT_EQ(store.read_api_key(), "second-key-000002");
  EXPECT_EQ(api_key_items(), 1);

  // A key found in settings.json moves into the keyring and leaves every file.
  AppDirs dirs;
  dirs.app_data_dir = root / "app.panelwright";
  ASSERT_TRUE(create_dirs(dirs.app_data_dir));
  ASSERT_TRUE(write_file(dirs.app_data_dir / "settings.json", R"({"api_key": "  moved-key-0000003 "})"));
  const auto settings = read_settings({dirs, {}, store});
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(settings->api_key, "moved-key-0000003");
  EXPECT_EQ(store.read_api_key(), "moved-key-0000003");
  EXPECT_EQ(api_key_items(), 1);
  EXPECT_FALSE(any_file_holds(root, "moved-key-0000003"));
  const char* data_home = std::getenv("XDG_DATA_HOME");
  ASSERT_NE(data_home, nullptr);
  EXPECT_FALSE(any_file_holds(data_home, "moved-key-0000003"));  // the keyring file is encrypted
}

}  // namespace
}  // namespace pw
