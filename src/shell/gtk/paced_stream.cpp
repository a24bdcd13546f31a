#include "shell/gtk/paced_stream.h"

#include <algorithm>
#include <cstring>

#include "shell/body_pacer.h"
#include "shell/gtk/owned.h"

namespace norv::shell::gtk {
namespace {

// What the page's web process takes in beside its frames without a GPU: the
// music (57 MB) arrives in about seven seconds, the track asked for first
// sooner.
constexpr double kBytesPerSecond = 8e6;
// Pieces that may go in one go after a pause: eight of WebKit's reads.
constexpr double kBurst = 64 * 1024;

struct PacedStream {
  GInputStream parent;
  GBytes* bytes;
  gsize offset;
  guint64 order;
};
struct PacedStreamClass {
  GInputStreamClass parent_class;
};
G_DEFINE_TYPE(PacedStream, paced_stream, G_TYPE_INPUT_STREAM)

// One pacer for every paced body of the process, on the event-loop thread.
BodyPacer& pacer() {
  static BodyPacer pacer(kBytesPerSecond, kBurst);
  return pacer;
}
guint64 bodies_asked = 0;
guint pacer_timer = 0;

gsize copy_out(PacedStream* self, void* buffer, gsize count) {
  gsize size = 0;
  const auto* data = static_cast<const guint8*>(g_bytes_get_data(self->bytes, &size));
  const gsize n = std::min(count, size - self->offset);
  if (n) std::memcpy(buffer, data + self->offset, n);
  self->offset += n;
  return n;
}

void serve_later();

gboolean serve_waiting(gpointer) {
  pacer_timer = 0;
  serve_later();
  return G_SOURCE_REMOVE;
}

// Serves what is due and wakes again when the next waiting piece is.
void serve_later() {
  if (pacer_timer) return;
  const std::int64_t wait_us = pacer().serve_due(g_get_monotonic_time());
  if (wait_us < 0) return;
  pacer_timer = g_timeout_add(static_cast<guint>((wait_us + 999) / 1000), serve_waiting, nullptr);
}

gssize paced_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError**) {
  return static_cast<gssize>(copy_out(reinterpret_cast<PacedStream*>(stream), buffer, count));
}

void paced_read_async(GInputStream* stream, void* buffer, gsize count, int io_priority, GCancellable* cancellable,
                      GAsyncReadyCallback callback, gpointer user_data) {
  // The task goes with the pacer's answer, whenever that comes.
  std::shared_ptr<GTask> task(g_task_new(stream, cancellable, callback, user_data), FreeWith<g_object_unref>{});
  g_task_set_priority(task.get(), io_priority);
  auto* self = reinterpret_cast<PacedStream*>(stream);
  pacer().ask(
      self->order,
      [task, self, buffer, count] {
        const gsize n = copy_out(self, buffer, count);
        // Answered in the next turn of the event loop (at once, when the
        // read waited); the reader then asks for its next piece. A cancelled
        // read answers with its cancellation.
        g_task_return_int(task.get(), static_cast<gssize>(n));
        return n;
      },
      g_get_monotonic_time());
  serve_later();
}

gssize paced_read_finish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

gboolean paced_close(GInputStream*, GCancellable*, GError**) { return TRUE; }

void paced_finalize(GObject* object) {
  g_bytes_unref(reinterpret_cast<PacedStream*>(object)->bytes);
  G_OBJECT_CLASS(paced_stream_parent_class)->finalize(object);
}

void paced_stream_class_init(PacedStreamClass* klass) {
  auto* stream_class = G_INPUT_STREAM_CLASS(klass);
  stream_class->read_fn = paced_read;
  stream_class->read_async = paced_read_async;
  stream_class->read_finish = paced_read_finish;
  stream_class->close_fn = paced_close;
  G_OBJECT_CLASS(klass)->finalize = paced_finalize;
}

void paced_stream_init(PacedStream* self) {
  self->bytes = nullptr;
  self->offset = 0;
  self->order = 0;
}

}  // namespace

guint64 paced_body_order() { return bodies_asked++; }

GInputStream* paced_stream_new(GBytes* bytes, guint64 order) {
  auto* self = static_cast<PacedStream*>(g_object_new(paced_stream_get_type(), nullptr));
  self->bytes = g_bytes_ref(bytes);
  self->order = order;
  return G_INPUT_STREAM(self);
}

}  // namespace norv::shell::gtk
