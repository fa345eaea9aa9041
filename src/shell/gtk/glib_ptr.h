// Ownership of GLib objects and memory, made visible in the types.
#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <string>

namespace zelto::shell::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// A strong reference to a GObject.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns (a transfer-full return).
template <class T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

// Adds a reference of our own (for a transfer-none value we keep); sinks floating references.
template <class T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref_sink(object)));
}

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};

// A string owned by GLib's allocator.
using GCharPtr = std::unique_ptr<gchar, GFree>;

inline std::string to_string(const GCharPtr& text) {
  return text ? std::string(text.get()) : "";
}

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Out-parameter adaptor for GError** arguments: call(..., &out) then check `error`.
class GErrorOut {
 public:
  explicit GErrorOut(GErrorPtr& target) : m_target(target) {}
  ~GErrorOut() { m_target.reset(m_error); }
  GErrorOut(const GErrorOut&) = delete;
  GErrorOut& operator=(const GErrorOut&) = delete;
  operator GError**() { return &m_error; }

 private:
  GErrorPtr& m_target;
  GError* m_error = nullptr;
};

inline std::string message_of(const GErrorPtr& error) {
  return error ? std::string(error->message) : std::string("unknown error");
}

}  // namespace zelto::shell::gtk
