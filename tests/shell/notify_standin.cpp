// Plays the desktop's notification service for the window tests: owns
// org.freedesktop.Notifications on the session bus and appends every notification it receives to
// a file, one JSON object per line. Writes READY_FILE once the name is owned.
#include <gio/gio.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// GDBus checks incoming calls against these signatures and refuses the ones that don't fit, so
// on_call sees just these methods with arguments of these types. Notify's types must stay in step
// with the format string that unpacks them there.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>)";

std::string g_record;
std::string g_ready;
// Starts at 1 because the notification protocol keeps 0 for "replaces nothing".
guint32 g_next_id = 1;

// Each branch answers the invocation exactly once, which also gives up its reference; a branch
// without an answer would leave the caller waiting for its timeout.
void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* params,
             GDBusMethodInvocation* invocation, gpointer) {
  const std::string m = method;
  if (m == "Notify") {
    const char *app = nullptr, *icon = nullptr, *title = nullptr, *body = nullptr;
    guint32 replaces = 0;
    gint32 timeout = 0;
    GVariantIter* actions = nullptr;
    GVariantIter* hints = nullptr;
    // The "&s" texts point into params and are not freed, while the two iterators are allocated
    // here and have to be.
    g_variant_get(params, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &title, &body, &actions, &hints, &timeout);
    nlohmann::json line = {{"app", app}, {"icon", icon}, {"title", title}, {"body", body}};
    g_variant_iter_free(actions);
    g_variant_iter_free(hints);
    // The temporary stream closes at the end of this statement, so the line is in the file before
    // the caller gets its reply.
    std::ofstream(g_record, std::ios::app) << line.dump() << "\n";
    // A replacing notification also gets a new number and its own line: the first two calls return
    // 1 and 2 whatever they replace.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", g_next_id++));
  } else if (m == "GetCapabilities") {
    const char* caps[] = {"body", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else if (m == "GetServerInformation") {
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(ssss)", "standin", "velmorada-tests", "1", "1.2"));
  } else {
    // What is left is CloseNotification, which returns no values; null stands for the empty tuple.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s RECORD_FILE READY_FILE\n", argv[0]);
    return 2;
  }
  g_record = argv[1];
  g_ready = argv[2];
  // Lives on main's stack and is handed to the bus callbacks as their data, which holds while main
  // stays inside the loop below.
  struct Service {
    GDBusNodeInfo* info;
    GMainLoop* loop;
  } service{g_dbus_node_info_new_for_xml(kIntrospection, nullptr), g_main_loop_new(nullptr, FALSE)};
  static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};

  // The object is registered as soon as the bus is connected, before the name is asked for, so
  // whoever sees the name owned also finds the object. If another service holds the name, or there
  // is no bus, the last callback ends the loop.
  g_bus_own_name(
      G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection* bus, const char*, gpointer data) {
        auto* s = static_cast<Service*>(data);
        g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", s->info->interfaces[0], &vtable,
                                          nullptr, nullptr, nullptr);
      },
      [](GDBusConnection*, const char*, gpointer) { std::ofstream(g_ready) << "ready\n"; },
      [](GDBusConnection*, const char*, gpointer data) {
        std::fprintf(stderr, "could not own org.freedesktop.Notifications\n");
        g_main_loop_quit(static_cast<Service*>(data)->loop);
      },
      &service, nullptr);
  g_main_loop_run(service.loop);
  // Reached only through the lost-name callback, the one place that quits the loop, hence the
  // failure status.
  return 1;
}
