// The reference for the start-up benchmark: a bare GTK window with a WebKit view of the
// same size that loads an index.html from a file. With PANELWRIGHT_AUTOMATION=1 it lets
// WebKitWebDriver drive its view, as the program does.
#include <cstdlib>
#include <cstring>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  if (argc < 2 || !gtk_init_check(nullptr, nullptr)) return 2;
  const char* automation = std::getenv("PANELWRIGHT_AUTOMATION");
  const gboolean automated = automation != nullptr && std::strcmp(automation, "1") == 0;
  WebKitWebContext* context = webkit_web_context_new();
  static WebKitWebView* view = nullptr;
  if (automated) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* s) {
                       g_signal_connect(s, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*) { return view; }), nullptr);
                     }),
                     nullptr);
  }
  WebKitSettings* settings = webkit_settings_new();
  // The page's module script and style sheet load from file URLs too.
  webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, TRUE);
  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                      "is-controlled-by-automation", automated, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1366, 768);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gchar* uri = g_filename_to_uri(argv[argc - 1], nullptr, nullptr);
  webkit_web_view_load_uri(view, uri);
  g_free(uri);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
