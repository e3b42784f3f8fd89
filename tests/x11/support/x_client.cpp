/*
 * Wraps one xcb connection to drive a test X server by hand. Each mutating method sends its
 * request and then calls sync, so a change is applied on the server before the method returns and
 * a backend reading over its own connection sees it. Atoms are interned on demand by name, and a
 * missing atom is created. Windows are plain top-level children of the root; no window manager is
 * assumed, so root properties such as _NET_ACTIVE_WINDOW are written directly.
 */
#include "support/x_client.hpp"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace quorlane::testing {

XClient::XClient(const std::string& display) {
  int screen_number = 0;
  c_ = xcb_connect(display.c_str(), &screen_number);
  // xcb_connect always returns a connection object, so failure is detected through its error state
  // rather than a null pointer.
  if (xcb_connection_has_error(c_) != 0) throw std::runtime_error("cannot connect to " + display);
  // Root, depth and visual come from the first screen in the setup, whatever screen number the
  // display name asked for.
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
  root_ = it.data->root;
  depth_ = it.data->root_depth;
  visual_ = it.data->root_visual;
}

XClient::~XClient() { xcb_disconnect(c_); }

xcb_atom_t XClient::atom(const std::string& name) {
  // Passing 0 for only_if_exists makes the server create the atom if it is new, so XCB_NONE comes
  // back only when the reply itself fails.
  auto* reply = xcb_intern_atom_reply(
      c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
  const xcb_atom_t a = reply != nullptr ? reply->atom : XCB_NONE;
  std::free(reply);
  return a;
}

xcb_window_t XClient::create_window(const std::string& wm_class, const std::string& title,
                                    std::uint32_t pid, std::uint16_t width, std::uint16_t height) {
  const xcb_window_t w = xcb_generate_id(c_);
  xcb_create_window(c_, depth_, w, root_, 10, 10, width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    visual_, 0, nullptr);
  // std::string(1, '\0') is used because a "\0" literal would end the string; the value is two
  // NUL-terminated parts, "instance" then the class.
  const std::string both = "instance" + std::string(1, '\0') + wm_class + std::string(1, '\0');
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(both.size()), both.data());
  set_title(w, title);
  set_cardinals(w, "_NET_WM_PID", {pid});
  xcb_map_window(c_, w);
  sync();
  return w;
}

xcb_window_t XClient::wait_for_window(const std::string& name) {
  // 500 rounds with a 10 ms pause give roughly the 5 s limit, plus the time of the queries
  // themselves.
  for (int attempt = 0; attempt < 500; ++attempt) {
    auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
      // Only direct children of the root are searched; the length 256 is in 32-bit units, so names
      // up to 1024 bytes are read whole.
      auto* p = xcb_get_property_reply(
          c_, xcb_get_property(c_, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256),
          nullptr);
      if (p == nullptr) continue;
      const std::string found(static_cast<const char*>(xcb_get_property_value(p)),
                              static_cast<std::size_t>(xcb_get_property_value_length(p)));
      std::free(p);
      if (found == name) {
        const xcb_window_t w = children[i];
        std::free(tree);
        return w;
      }
    }
    std::free(tree);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

void XClient::set_title(xcb_window_t w, const std::string& utf8) {
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                      static_cast<std::uint32_t>(utf8.size()), utf8.data());
  sync();
}

void XClient::set_legacy_title(xcb_window_t w, const std::string& latin1) {
  // _NET_WM_NAME is deleted first so a reader that prefers it has to fall back to WM_NAME.
  xcb_delete_property(c_, w, atom("_NET_WM_NAME"));
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(latin1.size()), latin1.data());
  sync();
}

void XClient::set_cardinals(xcb_window_t w, const std::string& property,
                            const std::vector<std::uint32_t>& values) {
  // With format 32 the length counts elements, not bytes.
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom(property), XCB_ATOM_CARDINAL, 32,
                      static_cast<std::uint32_t>(values.size()), values.data());
  sync();
}

void XClient::set_atoms(xcb_window_t w, const std::string& property,
                        const std::vector<std::string>& names) {
  std::vector<xcb_atom_t> atoms;
  atoms.reserve(names.size());
  for (const auto& name : names) atoms.push_back(atom(name));
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom(property), XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(atoms.size()), atoms.data());
  sync();
}

void XClient::remove_property(xcb_window_t w, const std::string& property) {
  xcb_delete_property(c_, w, atom(property));
  sync();
}

void XClient::set_active(xcb_window_t w) {
  // Only the root property is written; no message is sent to any window manager.
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW,
                      32, 1, &w);
  sync();
}

void XClient::focus(xcb_window_t w) {
  xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
  sync();
}

void XClient::resize(xcb_window_t w, std::uint16_t width, std::uint16_t height) {
  // The value order must follow the mask bits X, Y, width, height; the window is also moved to
  // 0,0.
  const std::uint32_t values[] = {0, 0, width, height};
  xcb_configure_window(c_, w,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  sync();
}

void XClient::unmap(xcb_window_t w) {
  xcb_unmap_window(c_, w);
  sync();
}

void XClient::destroy(xcb_window_t w) {
  xcb_destroy_window(c_, w);
  sync();
}

// GetInputFocus is a round trip: its reply comes only after the server has handled every earlier
// request on this connection.
void XClient::sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

}  // namespace quorlane::testing
