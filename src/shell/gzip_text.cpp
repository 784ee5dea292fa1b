#include "shell/gzip_text.hpp"

#include <gio/gio.h>

namespace velmorada::shell {
namespace {

// The fastest level: the work runs on the command's thread before the answer is held, and the
// texts held are repetitive enough that a higher level gains little.
constexpr int kLevel = 1;

}  // namespace

std::optional<std::string> gzip_text(std::string_view text) {
  GZlibCompressor* compressor = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, kLevel);
  std::string out;
  out.resize(text.size() / 8 + 64);
  gsize in_at = 0, out_at = 0;
  bool ok = true;
  while (true) {
    if (out.size() - out_at < 64 * 1024) out.resize(out.size() * 2);
    gsize read = 0, written = 0;
    GError* error = nullptr;
    const GConverterResult r =
        g_converter_convert(G_CONVERTER(compressor), text.data() + in_at, text.size() - in_at, out.data() + out_at,
                            out.size() - out_at, G_CONVERTER_INPUT_AT_END, &read, &written, &error);
    in_at += read;
    out_at += written;
    if (r == G_CONVERTER_ERROR) {
      // No room for what is left: more room, and on.
      const bool room = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NO_SPACE);
      g_error_free(error);
      if (room) {
        out.resize(out.size() * 2);
        continue;
      }
      ok = false;
      break;
    }
    if (r == G_CONVERTER_FINISHED) break;
  }
  g_object_unref(compressor);
  if (!ok) return std::nullopt;
  out.resize(out_at);
  return out;
}

}  // namespace velmorada::shell
