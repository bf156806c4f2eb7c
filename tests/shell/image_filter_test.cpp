// The upload chooser's filter shows page images whatever their names' encoding or letter case.
#include <string>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "shell/gtk_file_chooser.hpp"

namespace pw::shell {
namespace {

struct FilterCase {
  const char* display_name;
  const char* mime_type;
  bool shown;
};

TEST(ImageFilter, ShowsImagesByNameOrContentType) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display (run inside scripts/test-session)";
  GtkFileFilter* filter = image_filter();
  g_object_ref_sink(filter);
  const FilterCase cases[] = {
      {"Page 1.PNG", "image/png", true},
      {"cover.JpEg", "image/jpeg", true},
      {"scan.webp", "image/webp", true},
      // A name that is not UTF-8 is shown by GLib as "(invalid encoding)".
      {"p\xef\xbf\xbd 1.png (invalid encoding)", "image/png", true},
      {"(invalid encoding)", "image/webp", true},
      {"notes.txt", "text/plain", false},
      {"page.gif", "image/gif", false},
  };
  for (const auto& c : cases) {
    GtkFileFilterInfo info{};
    info.contains = GtkFileFilterFlags(GTK_FILE_FILTER_DISPLAY_NAME | GTK_FILE_FILTER_MIME_TYPE);
    info.display_name = c.display_name;
    info.mime_type = c.mime_type;
    EXPECT_EQ(bool(gtk_file_filter_filter(filter, &info)), c.shown) << c.display_name;
  }
  g_object_unref(filter);
}

}  // namespace
}  // namespace pw::shell
