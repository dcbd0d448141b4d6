#include "llm/self_tests.h"

#include "core/host.h"
#include "core/log.h"
#include "llm/chat_prompt.h"
#include "llm/matcher.h"
#include "support/clock.h"
#include "support/error.h"
#include "support/signature.h"

namespace ai {
namespace {

py::object verdict(bool success, const Text& message) { return py::make_tuple(success, message); }

py::object greet(const ModelSettings& settings) {
  const Stopwatch stopwatch;
  const Client client = create_chat_client(settings);
  const ChatPrompt greeting("你是一个AI助手。", "你好");
  log::info("发送测试请求...");
  const py::object reply = greeting.send(client, py::dict());
  log::info("测试请求响应: {}", reply);

  const py::object content = truthy(reply) ? py::object(reply.attr("content")) : py::none();
  if (!truthy(content)) {
    log::warn("API响应为空");
    return verdict(false, "API响应为空");
  }
  log::info("🔗 [API测试-成功] 耗时={:.2f}秒, 响应长度={}字符", stopwatch.seconds(),
            length(content));
  log::info("API响应成功！");
  log::info("响应内容: {}", content);
  return verdict(true, "连接测试成功");
}

void print_case(const char* title, bool uses_content, bool uses_filename) {
  const Subject sample{
      .content = "这是一个关于项目管理的文档，包含了项目计划和执行细节。",
      .filename = "项目管理计划-2023年度",
      .reference_items = {py::dict("content"_a = uses_content, "filename"_a = uses_filename,
                                   "type"_a = false, "size"_a = false, "date"_a = false,
                                   "custom_prompt"_a = "")},
  };
  py::print(fmt("\n{}", title));
  if (uses_filename) py::print(fmt("文件名: {}", sample.filename));
  if (uses_content) py::print(fmt("文档内容: {}", sample.content));
  py::print(fmt("参考项设置: {}", sample.reference_items.switches));
  py::print(fmt("生成的分析内容: {}", text_to_match(sample)));
}

}  // namespace

py::object test_custom_api(const Endpoint& endpoint) {
  const auto test = [&] {
    log::info("🔗 [API测试-开始] API基础URL={}, 模型={}", log::endpoint(endpoint.api_base),
              endpoint.model_name);
    log::info("正在测试API连接...");
    log::info("API基础URL: {}", log::endpoint(endpoint.api_base));
    log::info("模型名称: {}", endpoint.model_name);
    if (endpoint.api_base == kBuiltinEndpoint) {
      log::info("🤖 检测到内置本地模型，使用内置测试");
      return require_result(host::kTestBuiltinModel.load()(), PyTuple_Type);
    }
    return greet({.kind = Text("custom"), .endpoint = endpoint});
  };
  return attempt(test, [](const Error& error) {
    log::error("API测试失败: {}", error);
    return verdict(false, error.text());
  });
}

void test_reference_items_functionality() {
  const Text rule(std::string(50, '='));
  py::print("参考项功能测试");
  py::print(rule);
  print_case("测试用例1: 仅使用文件名", /*uses_content=*/false, /*uses_filename=*/true);
  print_case("测试用例2: 同时使用文件名和内容", /*uses_content=*/true, /*uses_filename=*/true);
  print_case("测试用例3: 仅使用内容（传统方式）", /*uses_content=*/true, /*uses_filename=*/false);
  py::print("\n" + rule);
  py::print("测试完成！");
}

}  // namespace ai
