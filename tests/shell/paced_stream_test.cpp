// A held answer's stream: the whole text, in the web view's small parts, with the window's redraw
// given its turn between any two of them.
#include "shell/paced_stream.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmorada::shell {
namespace {

// The window's redraw priority (GDK_PRIORITY_REDRAW), which a web view's own reads stand above.
constexpr int kRedraw = G_PRIORITY_HIGH_IDLE + 20;
constexpr gsize kPart = 8192;

// Reads `stream` to its end the way a web view does: the next part asked for as the last completes,
// at the default priority. After each part a redraw falls due; it counts whether it ran before the
// next part came.
struct Reader {
  GInputStream* stream;
  GMainLoop* loop;
  std::string got;
  char buffer[kPart];
  int parts = 0;
  int redraw_due = 0;         // a redraw is waiting
  int parts_past_redraw = 0;  // parts that completed while a redraw was waiting
  bool failed = false;

  void next() { g_input_stream_read_async(stream, buffer, kPart, G_PRIORITY_DEFAULT, nullptr, on_read, this); }
  static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
    auto* r = static_cast<Reader*>(data);
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
    if (r->redraw_due > 0) ++r->parts_past_redraw;
    if (n <= 0) {
      r->failed = n < 0;
      g_main_loop_quit(r->loop);
      return;
    }
    r->got.append(r->buffer, static_cast<std::size_t>(n));
    ++r->parts;
    ++r->redraw_due;
    GSource* redraw = g_idle_source_new();
    g_source_set_priority(redraw, kRedraw);
    g_source_set_callback(
        redraw,
        [](gpointer p) {
          --static_cast<Reader*>(p)->redraw_due;
          return G_SOURCE_REMOVE;
        },
        r, nullptr);
    g_source_attach(redraw, nullptr);
    g_source_unref(redraw);
    r->next();
  }
};

Reader read_all(GInputStream* stream) {
  Reader r{stream, g_main_loop_new(nullptr, FALSE), {}, {}};
  r.next();
  g_main_loop_run(r.loop);
  // The redraws still due point at this reader: let them run now, or a later test's loop would run
  // them against a reader that is gone.
  while (r.redraw_due > 0) g_main_context_iteration(nullptr, TRUE);
  g_main_loop_unref(r.loop);
  return r;
}

TEST(PacedStream, GivesTheWholeTextWithTheRedrawBetweenAnyTwoParts) {
  std::string text;
  for (int i = 0; text.size() < 5 * kPart + 123; ++i) text += "{\"row\":" + std::to_string(i) + "},";
  for (const std::string& case_text : {text, std::string("x"), std::string()}) {
    GInputStream* stream = paced_text_stream(case_text);
    const Reader r = read_all(stream);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.got, case_text);
    EXPECT_EQ(r.parts, static_cast<int>((case_text.size() + kPart - 1) / kPart));
    EXPECT_EQ(r.parts_past_redraw, 0) << "a part came while the window waited to paint";
    g_object_unref(stream);
  }
}

// What the stream is for: a memory stream's parts come one after another while the redraw waits.
TEST(PacedStream, AMemoryStreamKeepsTheRedrawWaiting) {
  const std::string text(4 * kPart, 'x');
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  const Reader r = read_all(stream);
  EXPECT_EQ(r.got, text);
  EXPECT_GT(r.parts_past_redraw, 0);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// A load cancelled while its part waits for its turn (the page went): the read fails, nothing is taken.
TEST(PacedStream, AReadCancelledBeforeItsTurnFailsAndTakesNothing) {
  GInputStream* stream = paced_text_stream("abc");
  GCancellable* cancel = g_cancellable_new();
  struct Outcome {
    GMainLoop* loop;
    GError* error = nullptr;
  } outcome{g_main_loop_new(nullptr, FALSE)};
  char buffer[4];
  g_input_stream_read_async(
      stream, buffer, sizeof buffer, G_PRIORITY_DEFAULT, cancel,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* o = static_cast<Outcome*>(data);
        EXPECT_EQ(g_input_stream_read_finish(G_INPUT_STREAM(source), result, &o->error), -1);
        g_main_loop_quit(o->loop);
      },
      &outcome);
  g_cancellable_cancel(cancel);
  g_main_loop_run(outcome.loop);
  EXPECT_TRUE(g_error_matches(outcome.error, G_IO_ERROR, G_IO_ERROR_CANCELLED));
  g_clear_error(&outcome.error);
  g_main_loop_unref(outcome.loop);
  g_object_unref(cancel);
  EXPECT_EQ(g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  g_object_unref(stream);
}

}  // namespace
}  // namespace velmorada::shell
