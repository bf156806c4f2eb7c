// One running window per library: the application id names the library's folder.
#include "shell/application_id.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace pw::shell {
namespace {

TEST(ApplicationId, TheUsualLibraryIsTheAppAndEveryOtherHasANameOfItsOwn) {
  EXPECT_EQ(application_id("/home/ana/.local/share/app.panelwright", "/home/ana"), "app.panelwright");
  EXPECT_EQ(application_id("/home/ana/.local/share/./app.panelwright", "/home/ana/"), "app.panelwright");

  const auto elsewhere = application_id("/srv/shared/app.panelwright", "/home/ana");
  const auto test_folder = application_id("/tmp/e2e-1/data/app.panelwright", "/tmp/e2e-1/home");
  EXPECT_TRUE(elsewhere.starts_with("app.panelwright."));
  EXPECT_NE(elsewhere, test_folder);
  EXPECT_EQ(elsewhere, application_id("/srv/shared/app.panelwright", "/home/bo"));
  for (const auto& id : {elsewhere, test_folder}) EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;
}

}  // namespace
}  // namespace pw::shell
