#include "shell/scheme.hpp"

#include <libsoup/soup.h>

#include <string>

#include "shell/asset_path.hpp"
#include "shell/context.hpp"

namespace velmorada::shell {
namespace {

bool has_file(GResource* files, const std::string& name) {
  return g_resource_get_info(files, interface_file_path(name).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr,
                             nullptr);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto* files = static_cast<GResource*>(data);
  auto raw_path = app_request_path(webkit_uri_scheme_request_get_uri(request));
  if (!raw_path) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not part of the application");
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  const std::string file = resolve_asset(*raw_path, [files](const std::string& name) { return has_file(files, name); });
  GError* err = nullptr;
  GBytes* bytes = g_resource_lookup_data(files, interface_file_path(file).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &err);
  if (!bytes) {
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  const gsize size = g_bytes_get_size(bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  const std::string type(mime_type(file));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // The page's own requests (fetch) read the type from the headers; no content-security policy.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, GResource* interface_files) {
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, interface_files, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace velmorada::shell
