#pragma once
// A memory stream for the large entries of the local asset origin (the
// music) whose asynchronous reads are answered at a steady rate, oldest body
// first (shell/body_pacer.h says why). Event-loop thread only.
#include <gio/gio.h>

namespace norv::shell::gtk {

// A number for the next paced body, taken when its request comes in.
guint64 paced_body_order();

// Reads `bytes` (kept while the stream lives) as body number `order`.
GInputStream* paced_stream_new(GBytes* bytes, guint64 order);

}  // namespace norv::shell::gtk
