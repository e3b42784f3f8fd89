#pragma once
// A plain X client for the X11 suite: it makes top-level windows and sets the properties a
// program or a window manager would set, so the backend can be checked against a real server.
#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorlane::testing {

class XClient {
 public:
  // Connects to `display`; throws when it cannot.
  explicit XClient(const std::string& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  [[nodiscard]] xcb_connection_t* get() const { return c_; }
  [[nodiscard]] xcb_window_t root() const { return root_; }
  [[nodiscard]] xcb_atom_t atom(const std::string& name);

  // Makes and maps a top-level window with WM_CLASS "<instance>\0<wm_class>\0", the UTF-8 title
  // in _NET_WM_NAME and `pid` in _NET_WM_PID.
  xcb_window_t create_window(const std::string& wm_class, const std::string& title,
                             std::uint32_t pid, std::uint16_t width = 400,
                             std::uint16_t height = 300);
  // The top-level window whose WM_NAME is `name`, waiting up to 5 s for it to appear; 0 if none.
  xcb_window_t wait_for_window(const std::string& name);
  void set_title(xcb_window_t w, const std::string& utf8);
  // Sets WM_NAME of type STRING (Latin-1 bytes) and removes _NET_WM_NAME.
  void set_legacy_title(xcb_window_t w, const std::string& latin1);
  void set_cardinals(xcb_window_t w, const std::string& property,
                     const std::vector<std::uint32_t>& values);
  void set_atoms(xcb_window_t w, const std::string& property,
                 const std::vector<std::string>& names);
  void remove_property(xcb_window_t w, const std::string& property);
  // Sets _NET_ACTIVE_WINDOW on the root, as a window manager does.
  void set_active(xcb_window_t w);
  void focus(xcb_window_t w);
  void resize(xcb_window_t w, std::uint16_t width, std::uint16_t height);
  void unmap(xcb_window_t w);
  void destroy(xcb_window_t w);
  // Waits until the server has handled everything sent so far.
  void sync();

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  std::uint8_t depth_ = 0;
  xcb_visualid_t visual_ = 0;
};

}  // namespace quorlane::testing
