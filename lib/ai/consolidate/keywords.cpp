/*
 * Holds the keyword tables as plain data: each group pairs a category name with one list of
 * keywords per language. Group::words splits a list at a comma followed by one space, so entries
 * must be separated in exactly that way, also across the line breaks of a literal. Only the list
 * of the chosen language is read, so the two need not translate each other word for word.
 */
#include "consolidate/keywords.h"

namespace ai::keywords {

// A constexpr variable would by itself be local to this file; the extern declaration in the
// included header is what lets other files link to it. The array size must agree with that
// declaration. Some keywords occur in two groups, such as "设计" under "图片素材" and "创意设计", or
// "certificate" under "Study Materials" and "Personal Files", so moving a group can change where a
// name goes.
constexpr std::array<Group, 10> kMainCategories{{
    {{"文档资料", "Documents"},
     {"合同, 协议, 报告, 方案, 计划, 规范, 手册, 文档, 资料, 说明书, 指南, 规章, 制度, 条例, "
      "公文, 通知, 公告",
      "contract, agreement, report, plan, manual, document, guide, standard, policy, "
      "notice, announcement, memo"}},
    {{"工作文件", "Work Files"},
     {"会议, 汇报, 表格, 数据, 统计, 分析, 报表, 工作, 办公, 纪要, 记录, 日志, 周报, 月报, "
      "年报, 总结",
      "meeting, presentation, spreadsheet, data, statistics, analysis, minutes, log, weekly, "
      "monthly, annual, summary"}},
    {{"学习资料", "Study Materials"},
     {"教程, 课件, 笔记, 培训, 考试, 证书, 学习, 教材, 题库, 教案, 讲义, 作业, 论文, 研究, 学术",
      "tutorial, course, notes, training, exam, certificate, textbook, homework, thesis, "
      "research, academic"}},
    {{"图片素材", "Images"},
     {"图片, 照片, 截图, 设计, 图标, 海报, 宣传, 插画, 素材, 美术, 绘画, 封面, 背景, 头像, "
      "壁纸, 相片",
      "image, photo, screenshot, design, icon, poster, illustration, artwork, cover, "
      "background, avatar, wallpaper"}},
    {{"视频音频", "Videos & Audio"},
     {"视频, 录像, 演示, 教学视频, 音乐, 录音, 影片, 动画, 短片, 宣传片, 广告, MV, 纪录片, "
      "音频, 声音",
      "video, recording, demo, tutorial video, music, audio, film, animation, clip, "
      "advertisement, mv, documentary"}},
    {{"技术开发", "Technical"},
     {"代码, 程序, 配置, 脚本, 数据库, API, 开发, 技术, 软件, 源码, 项目代码, 编程, 算法, "
      "框架, 工具",
      "code, program, config, script, database, api, development, software, source, "
      "programming, algorithm, framework, tool"}},
    {{"个人文件", "Personal Files"},
     {"简历, 证件, 生活, 个人, 身份, 求职, 自我介绍, 个人信息, 私人, 家庭, 日记, 游记, 旅行, "
      "生活记录",
      "resume, cv, certificate, personal, identity, job, introduction, private, family, diary, "
      "travel"}},
    {{"项目资料", "Project Materials"},
     {"项目, 设计稿, 原型, 需求, 产品, 策划, 规划, PRD, MRD, 交互, UI, UX, 界面, 原型图",
      "project, design draft, prototype, requirement, product, planning, prd, mrd, "
      "interaction, ui, ux, interface"}},
    {{"商务资料", "Business"},
     {"商业, 招投标, 财务, 发票, 账单, 预算, 采购, 销售, 营销, 市场, 推广, 品牌, 客户, 供应商, "
      "商务",
      "business, tender, finance, invoice, bill, budget, procurement, sales, marketing, brand, "
      "customer, supplier, commercial"}},
    {{"创意设计", "Creative Design"},
     {"创意, 设计, 平面, 视觉, 美工, 排版, 版式, 广告设计, 海报设计, 品牌设计, VI, LOGO, 标识",
      "creative, graphic, visual, layout, advertising, branding, vi, logo, identity"}},
}};

// fallback_group takes the first group with a keyword inside the name, both in lower case. "API文档"
// therefore goes to "文档资料" by "文档", before "技术文档" is tried, and "Invoice images" to "Media Files"
// rather than "Financial". A short new keyword would also fit inside longer words. With
// kOtherFiles the groups make eight, the default target of the aggregation functions, which one
// more group could exceed.
constexpr std::array<Group, 7> kFallbackGroups{{
    {{"文档资料", "Documents"},
     {"文档, 资料, 报告, 说明, 手册, 指南, 教程",
      "document, material, report, manual, guide, tutorial, instruction"}},
    {{"图片媒体", "Media Files"},
     {"图片, 照片, 图像, 截图, 媒体, 视频, 音频",
      "image, photo, picture, screenshot, media, video, audio"}},
    {{"办公文件", "Office Files"},
     {"表格, 演示, 文稿, PPT, Excel, Word, 办公",
      "spreadsheet, presentation, slide, PPT, Excel, Word, office"}},
    {{"技术文档", "Technical Documentation"},
     {"代码, 程序, 技术, 开发, API, 文档",
      "code, program, technical, development, API, documentation"}},
    {{"财务相关", "Financial"},
     {"财务, 会计, 发票, 账单, 收据, 报销",
      "financial, accounting, invoice, bill, receipt, expense"}},
    {{"合同协议", "Contracts"},
     {"合同, 协议, 条款, 法律, 协定", "contract, agreement, terms, legal, accord"}},
    {{"个人文件", "Personal Files"},
     {"个人, 简历, 证件, 身份, 私人", "personal, resume, certificate, identity, private"}},
}};

}  // namespace ai::keywords
