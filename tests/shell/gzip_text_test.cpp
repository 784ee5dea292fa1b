// A held answer in gzip form: inflated, it is the very text, whatever its size or bytes.
#include "shell/gzip_text.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

namespace velmorada::shell {
namespace {

// `packed` inflated as the page's DecompressionStream("gzip") does; "(failed)" when it is not gzip.
std::string gunzip(const std::string& packed) {
  GZlibDecompressor* inflater = g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP);
  GInputStream* raw = g_memory_input_stream_new_from_data(packed.data(), static_cast<gssize>(packed.size()), nullptr);
  GInputStream* in = g_converter_input_stream_new(raw, G_CONVERTER(inflater));
  std::string text;
  char buffer[65536];
  gssize n = 0;
  while ((n = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  g_object_unref(in);
  g_object_unref(raw);
  g_object_unref(inflater);
  return n < 0 ? "(failed)" : text;
}

TEST(GzipText, InflatesToTheSameText) {
  // A plan's answer: JSON of JSON lines, escaped quotes and non-ASCII text, several megabytes;
  // bytes of every value, which compress badly; nothing.
  std::string plan = "{\"ok\":true,\"value\":{\"upsert\":{\"jsonl\":\"";
  for (int i = 0; plan.size() < (std::size_t{5} << 20); ++i)
    plan += "{\\\"input\\\":{\\\"handle\\\":\\\"product-" + std::to_string(i) + "\\\",\\\"title\\\":\\\"Ä € " +
            std::to_string(i * 7919) + "\\\"}}\\n";
  plan += "\"}}}";
  std::string bytes;
  for (int i = 0; i < 3 << 20; ++i) bytes += static_cast<char>((i * 2654435761u) >> 13);
  for (const std::string& text : {plan, bytes, std::string()}) {
    auto packed = gzip_text(text);
    ASSERT_TRUE(packed);
    ASSERT_GE(packed->size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>((*packed)[0]), 0x1f);  // the gzip header
    EXPECT_EQ(static_cast<unsigned char>((*packed)[1]), 0x8b);
    EXPECT_TRUE(gunzip(*packed) == text) << text.size() << " bytes";
  }
  // What the fewer parts come from: a plan's text shrinks to a small part of itself.
  EXPECT_LT(gzip_text(plan)->size(), plan.size() / 5);
}

}  // namespace
}  // namespace velmorada::shell
