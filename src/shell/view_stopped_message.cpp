/*
 * Chooses the stopped-view message and its button label by stored language: the Vietnamese texts
 * only for exactly "vi", and English for anything else, including an empty language. Each message
 * names the same quit text that its label returns.
 */
#include "shell/view_stopped_message.hpp"

namespace quorlane::shell {

std::string_view view_stopped_message(std::string_view language) {
  if (language == "vi") {
    return "Phần hiển thị của Quorlane đã ngừng hoạt động.\n\n"
           "Để mở lại, hãy bấm nút “Thoát Quorlane” bên dưới, rồi khởi động lại Quorlane từ "
           "menu ứng dụng. Cho đến khi bạn thoát, Quorlane vẫn tiếp tục ghi nhận hoạt động.";
  }
  return "The Quorlane view stopped working.\n\n"
         "To restart it, press “Quit Quorlane” below, then start Quorlane again from your "
         "applications menu. Your activity is still being recorded until you quit.";
}

std::string_view view_stopped_quit_label(std::string_view language) {
  return language == "vi" ? "Thoát Quorlane" : "Quit Quorlane";
}

}  // namespace quorlane::shell
