/*
 * Implements a GInputStream subclass, registered by hand, over a string it owns. An asynchronous
 * read only queues an idle source; when that is dispatched it copies the next part through the
 * same function as a synchronous read and completes the task. Both kinds of read advance one
 * shared position.
 */
#include "shell/paced_stream.hpp"

#include <algorithm>
#include <cstring>

namespace velmorada::shell {
namespace {

// GObject allocates this memory and runs no C++ constructor or destructor, so the text is a
// pointer deleted in `finalize`, not a string member. `parent` has to stay first for the casts
// between the types to hold.
struct PacedStream {
  GInputStream parent;
  std::string* text;  // owned
  gsize at;
};

struct PacedStreamClass {
  GInputStreamClass parent;
};

GObjectClass* g_parent_class = nullptr;

PacedStream* paced(gpointer object) { return static_cast<PacedStream*>(object); }

// Copies no more than is left: with 10 bytes left and a count of 4, successive calls return 4, 4,
// 2 and then 0, which means end of stream to a reader.
gssize take(PacedStream* s, void* buffer, gsize count) {
  const gsize n = std::min(count, s->text->size() - s->at);
  std::memcpy(buffer, s->text->data() + s->at, n);
  s->at += n;
  return static_cast<gssize>(n);
}

gssize read_now(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
  return take(paced(stream), buffer, count);
}

// One asynchronous read: where it goes, and the task that completes it.
struct PendingRead {
  GTask* task;
  void* buffer;
  gsize count;
};

gboolean complete_read(gpointer data) {
  auto* read = static_cast<PendingRead*>(data);
  GError* error = nullptr;
  const gssize n = read_now(G_INPUT_STREAM(g_task_get_source_object(read->task)), read->buffer, read->count,
                            g_task_get_cancellable(read->task), &error);
  // The task takes ownership of the error, so it is not freed here.
  if (n < 0) g_task_return_error(read->task, error);
  else g_task_return_int(read->task, n);
  return G_SOURCE_REMOVE;
}

void read_later(GInputStream* stream, void* buffer, gsize count, int, GCancellable* cancellable,
                GAsyncReadyCallback callback, gpointer user_data) {
  GTask* task = g_task_new(stream, cancellable, callback, user_data);
  // The part is copied when its turn comes, not here, so a read cancelled meanwhile takes nothing.
  auto* read = new PendingRead{task, buffer, count};
  GSource* idle = g_idle_source_new();
  g_source_set_priority(idle, G_PRIORITY_DEFAULT_IDLE);
  // GLib runs this notify whenever the source is destroyed, dispatched or not, so the task
  // reference and the record are released either way.
  g_source_set_callback(idle, complete_read, read, [](gpointer data) {
    auto* done = static_cast<PendingRead*>(data);
    g_object_unref(done->task);
    delete done;
  });
  // The task's context is the one that was the caller's thread default, so the read completes
  // where it was asked for. The context then holds the source, and our reference can go.
  g_source_attach(idle, g_task_get_context(task));
  g_source_unref(idle);
}

gssize read_finish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

gboolean close_now(GInputStream*, GCancellable*, GError**) { return TRUE; }

void finalize(GObject* object) {
  delete paced(object)->text;
  g_parent_class->finalize(object);
}

void class_init(gpointer klass, gpointer) {
  g_parent_class = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->finalize = finalize;
  GInputStreamClass* stream = G_INPUT_STREAM_CLASS(klass);
  stream->read_fn = read_now;
  stream->read_async = read_later;
  stream->read_finish = read_finish;
  stream->close_fn = close_now;
}

void instance_init(GTypeInstance* instance, gpointer) {
  paced(instance)->text = nullptr;
  paced(instance)->at = 0;
}

GType paced_stream_type() {
  // A type name can be registered once per process; the static local makes that happen on the
  // first call only.
  static const GType type =
      g_type_register_static_simple(G_TYPE_INPUT_STREAM, "VelmoradaPacedStream", sizeof(PacedStreamClass), class_init,
                                    sizeof(PacedStream), instance_init, G_TYPE_FLAG_FINAL);
  return type;
}

}  // namespace

GInputStream* paced_text_stream(std::string text) {
  auto* stream = paced(g_object_new(paced_stream_type(), nullptr));
  // `instance_init` leaves the text null, and `take` needs it, so it is set before the stream is
  // handed out.
  stream->text = new std::string(std::move(text));
  return &stream->parent;
}

}  // namespace velmorada::shell
