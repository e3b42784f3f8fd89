#include "shell/view_stopped_message.hpp"

namespace quorlane::shell {

std::string_view view_stopped_message(std::string_view language) {
  if (language == "vi") {
    return "Phần hiển thị của Quorlane đã ngừng hoạt động.\n\n"
           "Để mở lại, hãy chọn \"Quit Quorlane\" trong menu của biểu tượng Quorlane ở khay hệ "
           "thống, rồi khởi động lại Quorlane. Việc ghi nhận hoạt động vẫn tiếp tục trong lúc "
           "này.";
  }
  return "The Quorlane view stopped working.\n\n"
         "To restart it, choose \"Quit Quorlane\" in the menu of the Quorlane tray icon, then "
         "start Quorlane again. Your activity is still being recorded meanwhile.";
}

}  // namespace quorlane::shell
