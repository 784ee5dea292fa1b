/*
 * Answers JSON calls that a script in the web view posts, using the road's files, the window and
 * the fake store. offer_road_calls puts these into g_calls and connects on_call, which parses each
 * message, picks the operation by its "op" member and replies through a Pending. Most operations
 * answer before on_call returns; a visit runs on its own thread and comes back to the main loop to
 * reply. What an operation finds wrong travels back as an "error" text, so the script can tell it
 * from a null "value".
 */
#include "driver/road_calls.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "fake/fake_admin.hpp"

namespace velmorada::testing {
namespace {

namespace fs = std::filesystem;

// Names the handler, the script world it is registered in and the detail of the signal. The
// signal's detail must equal the handler's name, or on_call would not run.
constexpr const char* kHandler = "road";

// Both pointers are borrowed: the fake and the view must outlive the last call that uses them.
struct Calls {
  FakeAdmin* fake = nullptr;
  RoadPlaces places;
  WebKitWebView* view = nullptr;
};

// There is one set for the process, since on_call gets no user data; offering the calls again
// replaces it. The thread of a visit does not touch it.
Calls g_calls;

Json ok(Json value) { return Json{{"value", std::move(value)}}; }
Json error(std::string text) { return Json{{"error", std::move(text)}}; }

// One reply, sent later (on the main loop) for calls that wait.
struct Pending {
  // Pending holds one reference to the reply and one to the context, taken in on_call, so both
  // survive after the signal handler has returned.
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  // Call it exactly once, on the main loop: it gives up both references and deletes the object, so
  // the pointer is dead afterwards.
  void send(const Json& answer) {
    JSCValue* value = jsc_value_new_string(context, answer.dump().c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
    delete this;
  }
};

// A file of the road's folder, named without any folder of its own.
std::optional<fs::path> road_file(const Json& call) {
  const std::string name = call.value("name", "");
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::nullopt;
  return g_calls.places.files / name;
}

Json read_file(const Json& call) {
  auto path = road_file(call);
  if (!path) return error("a file name of the road's folder, please");
  std::ifstream in(*path, std::ios::binary);
  if (!in) return error("no file " + path->filename().string() + " in the road's folder");
  std::ostringstream text;
  text << in.rdbuf();
  return ok(text.str());
}

Json write_file(const Json& call) {
  auto path = road_file(call);
  if (!path) return error("a file name of the road's folder, please");
  if (!call.contains("text") || !call["text"].is_string()) return error("no text to write");
  std::ofstream(*path, std::ios::binary | std::ios::trunc) << call["text"].get<std::string>();
  return ok(nullptr);
}

Json opened() {
  Json urls = Json::array();
  // If the file does not exist yet, the loop reads nothing and the answer is an empty list, not an
  // error.
  std::ifstream in(g_calls.places.opened);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) urls.push_back(line);
  return ok(urls);
}

Json uploaded(const Json& call) {
  auto content = g_calls.fake->uploaded_file(call.value("key", ""));
  return ok(content ? Json(*content) : Json(nullptr));
}

// The window's outer size, as a user drags its corner; the page sees it once GTK has laid it out.
Json resize(const Json& call) {
  const int width = call.value("width", 0);
  const int height = call.value("height", 0);
  // A missing width or height reads as 0, so this check catches it too.
  if (width < 200 || height < 200) return error("a width and a height of at least 200 px, please");
  GtkWidget* top = g_calls.view ? gtk_widget_get_toplevel(GTK_WIDGET(g_calls.view)) : nullptr;
  // A view that sits in no window is its own toplevel or has none, hence the check for a real
  // window as well.
  if (!top || !GTK_IS_WINDOW(top)) return error("no window to resize");
  gtk_window_resize(GTK_WINDOW(top), width, height);
  return ok(nullptr);
}

Json asked() {
  Json list = Json::array();
  for (const auto& r : g_calls.fake->requests())
    list.push_back({{"method", r.method},
                    {"path", r.path},
                    {"rootField", r.root_field},
                    {"arguments", r.root_arguments},
                    {"token", r.header("x-shopify-access-token")}});
  return ok(list);
}

// What a browser sends for http://127.0.0.1:PORT/TARGET, read to the end of the answer.
Json get_loopback(const std::string& url) {
  constexpr std::string_view kPrefix = "http://127.0.0.1:";
  if (!url.starts_with(kPrefix)) return error("only http://127.0.0.1:PORT/… is visited, not " + url);
  std::string rest = url.substr(kPrefix.size());
  const auto slash = rest.find('/');
  if (slash == std::string::npos || slash == 0) return error("no port and path in " + url);
  const int port = std::atoi(rest.substr(0, slash).c_str());
  const std::string target = rest.substr(slash);

  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return error(std::strerror(errno));
  // The limit holds for each wait in recv, not for the whole answer, and keeps a silent server
  // from blocking the thread for good.
  timeval limit{30, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // The text is made before close, which may change errno.
    Json e = error(std::string("connect: ") + std::strerror(errno));
    ::close(fd);
    return e;
  }
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nUser-Agent: Mozilla/5.0 (X11; Linux x86_64)\r\nAccept: text/html\r\n"
                              "Connection: keep-alive\r\n\r\n";
  for (std::size_t sent = 0; sent < request.size();) {
    // send may take only part of the request, so the loop goes on from what was sent. MSG_NOSIGNAL
    // turns a closed connection into an error return; otherwise SIGPIPE could end the process.
    ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      ::close(fd);
      return error("send failed");
    }
    sent += static_cast<std::size_t>(n);
  }
  std::string answer;
  char buf[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Content-Length is not looked at: reading ends when the server closes, or when recv fails or
    // times out. What arrived until then is still used.
    if (n <= 0) break;
    answer.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  const auto head_end = answer.find("\r\n\r\n");
  const auto line_end = answer.find("\r\n");
  if (head_end == std::string::npos) return error("no whole answer: " + answer);
  const std::string status_line = answer.substr(0, line_end);
  const auto space = status_line.find(' ');
  // In "HTTP/1.1 200 OK" the first space is at 8 and atoi reads 200 from there. A line without a
  // space gives status 0.
  return ok({{"status", space == std::string::npos ? 0 : std::atoi(status_line.c_str() + space + 1)},
             {"body", answer.substr(head_end + 4)}});
}

gboolean on_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  char* raw = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  // With exceptions off, bad JSON gives a discarded value. It is no object, so op stays empty and
  // the last branch answers with an error.
  Json call = Json::parse(raw ? raw : "", nullptr, false);
  g_free(raw);
  auto* pending =
      new Pending{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))};
  const std::string op = call.is_object() ? call.value("op", "") : "";
  if (op == "visit") {
    // The listener answers on the program's own thread; the main loop must not wait for it.
    std::thread([pending, url = call.value("url", "")] {
      // The pair carries the result to the main loop, where the reply must be sent. The idle
      // callback owns it and deletes it, while send deletes the Pending inside.
      auto* job = new std::pair<Pending*, Json>(pending, get_loopback(url));
      g_idle_add(
          [](gpointer p) -> gboolean {
            auto* j = static_cast<std::pair<Pending*, Json>*>(p);
            j->first->send(j->second);
            delete j;
            return G_SOURCE_REMOVE;
          },
          job);
    }).detach();
    // TRUE tells WebKit that the message is handled, even though the reply comes later.
    return TRUE;
  }
  if (op == "opened") pending->send(opened());
  else if (op == "read") pending->send(read_file(call));
  else if (op == "write") pending->send(write_file(call));
  else if (op == "uploaded") pending->send(uploaded(call));
  else if (op == "asked") pending->send(asked());
  else if (op == "resize") pending->send(resize(call));
  else pending->send(error("no such call: " + (call.is_discarded() ? std::string("(not JSON)") : call.dump())));
  return TRUE;
}

}  // namespace

void offer_road_calls(WebKitWebView* view, FakeAdmin& fake, RoadPlaces places) {
  g_calls = Calls{&fake, std::move(places), view};
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  // Connected before the handler is registered, so no message can arrive without a receiver.
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kHandler).c_str(),
                   G_CALLBACK(on_call), nullptr);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler, kHandler))
    std::fprintf(stderr, "[road] the driver's calls could not be offered\n");
}

}  // namespace velmorada::testing
