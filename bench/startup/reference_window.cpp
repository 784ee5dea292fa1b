// The reference for the cold start: the least a GTK + WebKitGTK program does to show a page that
// talks to it. One window of the same size, one web view, one script message handler with reply,
// one small page that posts one message as it loads. When the message has been answered it writes
// "first bridge answer" to the file named by its argument, as ours logs its first answer.
//   bench_startup_reference MARKER_FILE
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Reference</title></head><body><p>Ready</p>"
    "<script>window.webkit.messageHandlers.ping.postMessage('{\"cmd\":\"hello\"}')</script></body></html>";

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer marker) {
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "{\"ok\":true,\"value\":null}");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  if (FILE* f = std::fopen(static_cast<const char*>(marker), "w")) {
    std::fputs("first bridge answer\n", f);
    std::fclose(f);
  }
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s MARKER_FILE\n", argv[0]);
    return 2;
  }
  char* marker = argv[1];
  gtk_init(&argc, &argv);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::ping", G_CALLBACK(on_message), marker);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "ping", nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  g_object_unref(content);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Reference");
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(view, kPage, "https://reference.invalid/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
