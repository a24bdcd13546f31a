#pragma once
// Ownership of GLib's counted and allocated values. A local holds its value
// in g_autoptr(Type) or g_autofree, which free it on every way out of the
// scope; a member or a container holds an Owned<T>, a unique_ptr that frees
// with the type's own function (g_object_unref unless another is named).
#include <glib-object.h>

#include <memory>

namespace norv::shell::gtk {

template <auto Free>
struct FreeWith {
  template <class T>
  void operator()(T* value) const {
    Free(value);
  }
};

template <class T, auto Free = g_object_unref>
using Owned = std::unique_ptr<T, FreeWith<Free>>;

// A reference of its own to a GObject someone else holds too.
template <class T>
Owned<T> take_ref(T* object) {
  return Owned<T>(static_cast<T*>(g_object_ref(object)));
}

// The same, shared by callbacks that are copied (a std::function): the
// reference goes with the last copy.
template <class T>
std::shared_ptr<T> share_ref(T* object) {
  return std::shared_ptr<T>(static_cast<T*>(g_object_ref(object)), FreeWith<g_object_unref>{});
}

}  // namespace norv::shell::gtk
