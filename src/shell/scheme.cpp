#include "shell/scheme.hpp"

#include <libsoup/soup.h>

#include <optional>
#include <string>

#include "log/log.hpp"
#include "shell/asset_path.hpp"
#include "shell/context.hpp"
#include "shell/held_lines.hpp"
#include "shell/navigation.hpp"
#include "shell/paced_stream.hpp"

namespace velmorada::shell {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::shell::scheme";

struct Sources {
  GResource* files;
  HeldAnswers* held;
};

bool has_file(GResource* files, const std::string& name) {
  return g_resource_get_info(files, interface_file_path(name).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr,
                             nullptr);
}

void refuse(WebKitURISchemeRequest* request, const char* text) {
  GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text);
  webkit_uri_scheme_request_finish_error(request, err);
  g_error_free(err);
}

// Answers with `stream` (taken) of `size` bytes; `keep` lets the web view cache it.
void respond(WebKitURISchemeRequest* request, GInputStream* stream, gsize size, const std::string& type, bool keep) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // The page's own requests (fetch) read the type from the headers; no content-security policy.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", type.c_str());
  if (!keep) soup_message_headers_replace(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// Whether `request` (of `method`) comes from the application's page itself: a frame of another
// origin in it (a sandboxed or data: frame) sends an Origin header, which a request of the page
// does not, or names our own origin.
bool from_app_page(WebKitURISchemeRequest* request, std::string_view method) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* page = view ? webkit_web_view_get_uri(view) : nullptr;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  const char* asked = webkit_uri_scheme_request_get_http_method(request);
  return page && is_app_origin(page) && (!origin || std::string_view(origin) == kAppOrigin) && asked &&
         std::string_view(asked) == method;
}

// A held answer goes only to the page that asked, and only to a request of the page itself. A
// refused request leaves the answer held.
void serve_answer(WebKitURISchemeRequest* request, std::string_view raw_path, HeldAnswers& held) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto answer = from_app_page(request, "GET") ? held.take(raw_path, view) : std::nullopt;
  if (!answer) {
    // Neither the address nor where it came from is logged: the one may be the answer's, the
    // other page content.
    log::warn(kTarget, "held answer request refused");
    return refuse(request, "no such answer");
  }
  const gsize size = answer->text.size();
  respond(request, paced_text_stream(std::move(answer->text)), size,
          answer->gzipped ? "application/gzip" : "application/json; charset=utf-8", false);
}

// The body of a request, read whole: a part of a posted message, about a megabyte, in memory.
std::optional<std::string> body_text(WebKitURISchemeRequest* request) {
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  std::string text;
  if (!body) return text;
  char buffer[64 * 1024];
  gssize n = 0;
  while ((n = g_input_stream_read(body, buffer, sizeof buffer, nullptr, nullptr)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  g_object_unref(body);
  if (n < 0) return std::nullopt;
  return text;
}

// A part of a message the page posts in parts, from the page itself: the first opens it and is
// answered with its address, each later one is added at that address (answered with nothing).
// A refused part changes nothing held.
void serve_post(WebKitURISchemeRequest* request, std::string_view raw_path, HeldAnswers& held) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto part = from_app_page(request, "POST") ? body_text(request) : std::nullopt;
  std::optional<std::string> answer;
  if (part && raw_path == kPostPath) {
    if (auto path = held.open_post(view, std::move(*part))) answer = std::string(kAppOrigin) + *path;
  } else if (part && held.add_to_post(raw_path, view, *part)) {
    answer = std::string();
  }
  if (!answer) {
    // As for answers: neither the address nor the part is logged.
    log::warn(kTarget, "posted message part refused");
    return refuse(request, "no such message");
  }
  const gsize size = answer->size();
  respond(request, paced_text_stream(std::move(*answer)), size, "text/plain; charset=utf-8", false);
}

// Lines held for the page, to the page itself: a GET answers the lines its query numbers, a DELETE
// lets them go. A refused request changes nothing held.
void serve_lines(WebKitURISchemeRequest* request, std::string_view raw_path, HeldAnswers& held) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  std::optional<std::string> answer;
  if (from_app_page(request, "DELETE")) {
    if (held.release_lines(raw_path, view)) answer = std::string();
  } else if (const std::string* lines = from_app_page(request, "GET") ? held.lines(raw_path, view) : nullptr) {
    std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    const auto query = uri.find('?');
    answer = numbered_lines(*lines, query == std::string_view::npos ? std::string_view() : uri.substr(query + 1));
  }
  if (!answer) {
    // As for answers: the address is not logged.
    log::warn(kTarget, "held lines request refused");
    return refuse(request, "no such lines");
  }
  const gsize size = answer->size();
  respond(request, paced_text_stream(std::move(*answer)), size, "application/json; charset=utf-8", false);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto* sources = static_cast<Sources*>(data);
  auto raw_path = app_request_path(webkit_uri_scheme_request_get_uri(request));
  if (!raw_path) return refuse(request, "not part of the application");
  if (is_held_answer_path(*raw_path)) return serve_answer(request, *raw_path, *sources->held);
  if (is_post_path(*raw_path)) return serve_post(request, *raw_path, *sources->held);
  if (is_held_lines_path(*raw_path)) return serve_lines(request, *raw_path, *sources->held);
  const std::string file =
      resolve_asset(*raw_path, [files = sources->files](const std::string& name) { return has_file(files, name); });
  GError* err = nullptr;
  GBytes* bytes =
      g_resource_lookup_data(sources->files, interface_file_path(file).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &err);
  if (!bytes) {
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  const gsize size = g_bytes_get_size(bytes);
  respond(request, g_memory_input_stream_new_from_bytes(bytes), size, std::string(mime_type(file)), true);
  g_bytes_unref(bytes);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, GResource* interface_files, HeldAnswers& held) {
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, new Sources{interface_files, &held},
                                         [](gpointer p) { delete static_cast<Sources*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace velmorada::shell
