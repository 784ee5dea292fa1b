/*
 * Shows a notification over the session bus and opens a URL through GIO, turning a GError into a
 * failed Result. The two functions are independent of each other; ErrorFree lets a unique_ptr free
 * the error after its message has been copied.
 */
#include "shell/desktop.hpp"

#include <gio/gio.h>

#include <memory>

namespace velmorada::shell {
namespace {

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};

constexpr int kNotifyTimeoutMs = 5000;

}  // namespace

Result<void> send_notification(const std::string& app_name, const std::string& icon, const std::string& title,
                               const std::string& body) {
  GError* raw = nullptr;
  // GIO keeps one shared session connection per process; this returns a new reference to it.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
  if (!bus) {
    std::unique_ptr<GError, ErrorFree> err(raw);
    return fail(std::string("notification service unavailable: ") + err->message);
  }
  GVariantBuilder actions, hints;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  // Blocks the calling thread for up to 5 seconds. The 0 asks for a new notification instead of
  // replacing one, and -1 leaves the display time to the service. g_variant_new consumes both
  // builders, so they need no clearing.
  GVariant* result = g_dbus_connection_call_sync(
      bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify",
      g_variant_new("(susssasa{sv}i)", app_name.c_str(), 0u, icon.c_str(), title.c_str(), body.c_str(), &actions,
                    &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kNotifyTimeoutMs, nullptr, &raw);
  // Released before the result is looked at, so both outcomes give the reference back.
  g_object_unref(bus);
  if (!result) {
    std::unique_ptr<GError, ErrorFree> err(raw);
    return fail(std::string("notification failed: ") + err->message);
  }
  g_variant_unref(result);
  return {};
}

Result<void> open_with_default_handler(const std::string& url) {
  GError* raw = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw)) {
    std::unique_ptr<GError, ErrorFree> err(raw);
    return fail(std::string("could not open the URL: ") + err->message);
  }
  return {};
}

}  // namespace velmorada::shell
