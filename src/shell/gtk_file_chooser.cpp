/*
 * Turns the asynchronous native dialog into a blocking call for a worker thread. The worker
 * allocates a PendingChoice, posts the dialog's creation to the main thread and sleeps on the
 * future. The dialog's response handler fulfils the promise there, which wakes the worker with the
 * chosen paths.
 */
#include "shell/gtk_file_chooser.hpp"

#include <future>
#include <memory>

namespace pw::shell {
namespace {

using Chosen = Result<std::vector<std::filesystem::path>>;

struct PendingChoice {
  std::promise<Chosen> answer;
};

// Takes over the PendingChoice and the dialog, so it may run once per dialog. A response other
// than accept leaves `paths` empty: cancelling is a success without files, not an error.
void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
  std::unique_ptr<PendingChoice> pending(static_cast<PendingChoice*>(data));
  std::vector<std::filesystem::path> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
    for (GSList* item = files; item != nullptr; item = item->next) {
      // The path is null for a file with no local path, and such a file is skipped.
      if (char* path = g_file_get_path(G_FILE(item->data))) {
        paths.emplace_back(path);
        g_free(path);
      }
    }
    g_slist_free_full(files, g_object_unref);
  }
  pending->answer.set_value(std::move(paths));
  g_object_unref(dialog);
}

}  // namespace

// Patterns match the display name, which GLib replaces by "(invalid encoding)" for a name that
// is not UTF-8; the content types catch those files. Patterns match case-sensitively on Linux,
// so each letter takes both cases.
GtkFileFilter* image_filter() {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "Images (PNG, JPEG, WebP)");
  for (const char* pattern : {"*.[pP][nN][gG]", "*.[jJ][pP][gG]", "*.[jJ][pP][eE][gG]", "*.[wW][eE][bB][pP]"}) {
    gtk_file_filter_add_pattern(filter, pattern);
  }
  for (const char* type : {"image/png", "image/jpeg", "image/webp"}) gtk_file_filter_add_mime_type(filter, type);
  return filter;
}

Result<std::vector<std::filesystem::path>> GtkImageFileChooser::choose_image_files() {
  // Waiting here would block the very loop that has to show the dialog and deliver its response.
  if (g_main_context_is_owner(g_main_context_default())) {
    return fail("The file chooser cannot wait on the main thread");
  }
  auto* pending = new PendingChoice;
  // Taken before the post, since on_response may delete `pending` at any time afterwards.
  auto answer = pending->answer.get_future();
  queue_.post([pending, parent = parent_] {
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new("Select manga image files", parent, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), TRUE);
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), image_filter());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  });
  return answer.get();
}

}  // namespace pw::shell
