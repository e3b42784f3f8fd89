#!/usr/bin/env bash
# The whole program in its real window over a database of the last ten working days (recorded
# through the harness beforehand, in the data folder the program opens): the user switches the
# page to Vietnamese, the dark theme and the Nord palette, sees the window take those colours,
# then opens every view (yesterday on the dashboard and then the history, last week's and this
# month's report) and each one shows its heading and a picture that is not blank. Controls are found by
# their accessible names over the accessibility bus.
# Usage: program_views.sh <quorlane program> <quorlane-harness> [folder to keep the pictures in]
set -euo pipefail

program=$1
harness=$2
keep=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/support/program_session.sh"
session_desktop

session_record_days "$harness" --days 10 --profile "Nguyễn Văn An"

session_start "$program"
session_window

shots=${keep:-$work/shots}
mkdir -p "$shots"
# Saves the window as $1.png once it is drawn; fails when the picture stays all of a few colours.
picture() {
  local figures
  figures=$(drive shot "$window" "$shots/$1.png") || fail "no picture of the window for $1"
  read -r brightness colours <<<"$figures"
  ((colours > 100))
}
shot() {
  wait_for 10 picture "$1" || fail "$1 looks blank: $colours colours"
  echo "$1: brightness $brightness, $colours colours"
}
pixels() { drive colour "$window" "$@"; }
# The dark Nord sidebar and page background fill most of the window, once their colours have
# passed from the light theme's.
dark_nord() {
  sidebar=$(pixels 222735)
  background=$(pixels 1a1e28)
  ((sidebar > 100000 && background > 30000))
}
# More than $1 pixels of core work in its colour, drawn a little translucent: the charts of the
# records asked for have come.
core_work() {
  core=$(pixels 1d4ed8 24)
  ((core > $1))
}

drive click Settings || fail "could not open the settings"
drive click "Tiếng Việt" || fail "no language choice 'Tiếng Việt'"
drive wait "Cài đặt Tùy chỉnh & lưu trữ" || fail "the sidebar did not change to Vietnamese"
drive click "Giao diện tối" || fail "no theme choice 'Giao diện tối'"
drive pressed "Giao diện tối" || fail "the dark theme was not taken"
drive click "Nord Bắc Cực" || fail "no palette 'Nord Bắc Cực'"
drive pressed "Nord Bắc Cực" || fail "the Nord palette was not taken"
wait_for 10 dark_nord || fail "not dark Nord: $sidebar sidebar and $background background pixels"
shot settings

yesterday=$(date -u -d yesterday '+%a, %b %-d, %Y')
month=$(date -u '+%B %Y')
last_monday=$(date -u -d "-$(($(date -u +%u) + 6)) days" '+%b %-d')
# view name in the sidebar | a text the view shows | picture name
views=(
  "Tổng quan Số liệu & biểu đồ|Dòng thời gian hoạt động 24 giờ|dashboard"
  "Báo cáo|Chi tiết từng ngày|reports-week"
  "Lịch sử hoạt động|Ẩn hoạt động dưới 5 giây|history"
  "Tổng quan cá nhân|Nguyễn Văn An|overview"
  "Hồ sơ người dùng|Hồ sơ & thông tin cá nhân|profile"
  "Cách tính chỉ số|Phương pháp & quy tắc tính chỉ số|methodology"
  "Giới thiệu|Technology Stack|about"
  "Cài đặt|Ngôn ngữ|settings-again"
)
for entry in "${views[@]}"; do
  IFS='|' read -r view text picture <<<"$entry"
  drive click "$view" || fail "no view '$view' in the sidebar"
  drive wait "$text" || fail "'$view' does not show '$text'"
  # The history stays on the day the dashboard went back to.
  [[ $picture == dashboard ]] && { drive click "Ngày hôm trước" || fail "no previous day"; }
  if [[ $picture == reports-week ]]; then
    drive click "Tuần trước" || fail "no previous week"
    drive wait "Theo tuần ($last_monday " || fail "last week's report, from $last_monday, did not open"
  fi
  if [[ $picture == dashboard || $picture == history ]]; then
    drive wait "$yesterday" || fail "'$view' does not show $yesterday"
  fi
  case $picture in
    dashboard)
      # Yesterday's timeline and hourly chart hold the core work of the day.
      wait_for 10 core_work 2000 || fail "yesterday's dashboard shows no core work ($core pixels)"
      ;;
    reports-week)
      # Ten recorded days fill at least four days of last week, whatever today is.
      wait_for 10 core_work 1000 || fail "last week's report shows no core work ($core pixels)"
      ;;
  esac
  shot "$picture"
  if [[ $picture == reports-week ]]; then
    drive click "Theo tháng" || fail "no month report"
    drive wait "$month" || fail "the month report of $month did not open"
    drive settled || fail "the month report of $month did not come"
    shot reports-month
  fi
done

session_stop
[[ $stop_code == 0 ]] || fail "exit code $stop_code after SIGTERM"
echo "PASS"
