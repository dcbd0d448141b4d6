#pragma once

#include <array>
#include <string_view>

namespace ai {

struct VideoKeyword {
  std::string_view word;  // In lower case.
  std::string_view category;
};

// What a word in a video's name suggests. The first row that fits wins.
inline constexpr auto kVideoKeywords = std::to_array<VideoKeyword>({
    {"会议", "工作会议"},
    {"项目", "工作项目"},
    {"演示", "演示展示"},
    {"教程", "教育培训"},
    {"课程", "教育培训"},
    {"学习", "教育培训"},
    {"旅游", "旅行记录"},
    {"旅行", "旅行记录"},
    {"vlog", "个人生活"},
    {"生活", "个人生活"},
    {"聚会", "个人生活"},
});

}  // namespace ai
